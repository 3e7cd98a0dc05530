// The waiter's phone: registers itself once, waits for an administrator to
// authorize it, logs in with the numeric password and shows the floor.
// The device code stays in this browser; the session token only in memory
// for this page, so closing the page logs out.
(function () {
  'use strict';

  var KEY = 'velarmo.deviceCode';
  var POLL_MS = 5000;
  var token = '';

  function $(id) { return document.getElementById(id); }

  function show(section) {
    ['waiting', 'login', 'floor'].forEach(function (id) { $(id).hidden = id !== section; });
    $('logout').hidden = section !== 'floor';
  }

  function say(text) { $('message').textContent = text || ''; }

  function deviceCode() {
    var code = localStorage.getItem(KEY);
    if (!code) {
      code = crypto.randomUUID();
      localStorage.setItem(KEY, code);
    }
    return code;
  }

  function call(method, path, body) {
    var headers = { 'Accept': 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (token) headers['Authorization'] = 'Bearer ' + token;
    return fetch(path, {
      method: method,
      headers: headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      cache: 'no-store'
    }).then(function (response) {
      return response.json().catch(function () { return {}; }).then(function (data) {
        return { status: response.status, data: data };
      });
    });
  }

  function failed() { say('No hay conexión con la estación servidor.'); }

  function register() {
    var agent = navigator.userAgent || '';
    return call('POST', '/api/devices/register', {
      code: deviceCode(),
      mark: (navigator.platform || '').slice(0, 64).replace(/[^\x20-\x7e]/g, ''),
      model: agent.slice(0, 64).replace(/[^\x20-\x7e]/g, '')
    });
  }

  function waitForAuthorization() {
    show('waiting');
    $('code').textContent = deviceCode();
    call('GET', '/api/devices/status?code=' + encodeURIComponent(deviceCode())).then(function (r) {
      if (r.status === 200 && r.data.authorized) {
        say('');
        show('login');
        $('user').focus();
      } else if (r.status === 404) {
        start();
      } else {
        setTimeout(waitForAuthorization, POLL_MS);
      }
    }, function () { failed(); setTimeout(waitForAuthorization, POLL_MS); });
  }

  function loadFloor() {
    call('GET', '/api/floor').then(function (r) {
      if (r.status === 401) { token = ''; say(r.data.error); show('login'); return; }
      if (r.status === 403) { token = ''; say(r.data.error); waitForAuthorization(); return; }
      if (r.status !== 200) { say(r.data.error); return; }
      say('');
      $('who').textContent = r.data.user;
      var list = $('tables');
      list.textContent = '';
      r.data.tables.forEach(function (table) {
        var item = document.createElement('li');
        item.className = (table.isFree ? 'free' : 'occupied') + (table.mayTake ? '' : ' closed');
        item.textContent = table.description;
        if (table.assignedUser) {
          var small = document.createElement('small');
          small.textContent = '(' + table.assignedUser + ')';
          item.appendChild(small);
        }
        list.appendChild(item);
      });
      show('floor');
    }, failed);
  }

  function logIn(event) {
    event.preventDefault();
    var password = $('password').value;
    $('password').value = '';
    call('POST', '/api/login', { code: deviceCode(), user: $('user').value.trim(), password: password })
      .then(function (r) {
        if (r.status === 200) { token = r.data.token; loadFloor(); return; }
        say(r.data.error);
        if (r.status === 403) waitForAuthorization();
      }, failed);
  }

  function logOut() {
    call('POST', '/api/logout').then(function () {}, function () {});
    token = '';
    say('');
    show('login');
  }

  function start() {
    register().then(function (r) {
      if (r.status !== 200) { say(r.data.error); return; }
      if (r.data.authorized) { show('login'); } else { waitForAuthorization(); }
    }, function () { failed(); setTimeout(start, POLL_MS); });
  }

  document.addEventListener('DOMContentLoaded', function () {
    $('login').addEventListener('submit', logIn);
    $('logout').addEventListener('click', logOut);
    start();
  });
})();

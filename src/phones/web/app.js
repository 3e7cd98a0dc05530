// The waiter's phone: registers itself once, waits for an administrator to
// authorize it, logs in with the numeric password and shows the floor; a
// table shows its open accounts (or opens one), an account its items and
// totals, with "Pedir" and "Cuenta", and the menu adds items by category.
// What the waiter may change comes from the server, which checks it again.
// The device code stays in this browser (local storage); the session token
// in this tab's session storage, so a reload or a tab the phone discarded
// keeps the waiter logged in, and never in a cookie, which a request from
// another site would carry.
(function () {
  'use strict';

  var KEY = 'velarmo.deviceCode';
  var TOKEN_KEY = 'velarmo.token';
  var POLL_MS = 5000;
  var token = sessionStorage.getItem(TOKEN_KEY) || '';

  function setToken(value) {
    token = value || '';
    if (token) sessionStorage.setItem(TOKEN_KEY, token);
    else sessionStorage.removeItem(TOKEN_KEY);
  }
  var SECTIONS = ['waiting', 'login', 'floor', 'table', 'account', 'menu', 'item'];
  var current = { table: null, account: null, item: null, menu: null, category: 0 };
  // the pictures already fetched, by article: a category seen again shows them at once
  var pictures = {};
  // what a phone orders of one article at a time (the server says the same)
  var MOST_QTY = 999;

  function $(id) { return document.getElementById(id); }

  function show(section) {
    SECTIONS.forEach(function (id) { $(id).hidden = id !== section; });
    if (section === 'waiting' || section === 'login') $('who').textContent = '';
    window.scrollTo(0, 0);
  }

  // The message line: a refusal in red, unless ok says it is good news.
  function say(text, ok) {
    $('message').textContent = text || '';
    $('message').className = ok ? 'ok' : '';
  }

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
    // the server takes changes only with this header, which another site's page cannot send
    if (method !== 'GET') headers['X-Velarmo-Phone'] = '1';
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

  function plain(text) { return (text || '').replace(/[^\x20-\x7e]/g, '').trim().slice(0, 64); }

  // What the administrator sees of this phone: its system and model where the
  // browser tells them (Chrome on Android does), else what its user agent
  // says of the device, "iPhone; CPU iPhone OS 17_4 like Mac OS X" say.
  function describePhone() {
    var agent = navigator.userAgent || '';
    var inParentheses = /\(([^)]*)\)/.exec(agent);
    var fallback = { mark: plain(navigator.platform), model: plain(inParentheses ? inParentheses[1] : agent) };
    var data = navigator.userAgentData;
    if (!data || !data.getHighEntropyValues) return Promise.resolve(fallback);
    return data.getHighEntropyValues(['model', 'platform']).then(function (v) {
      return { mark: plain(v.platform) || fallback.mark, model: plain(v.model) || fallback.model };
    }, function () { return fallback; });
  }

  function register() {
    return describePhone().then(function (phone) {
      return call('POST', '/api/devices/register', { code: deviceCode(), mark: phone.mark, model: phone.model });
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
      if (r.status === 401) { setToken(''); say(r.data.error); show('login'); return; }
      if (r.status === 403) { setToken(''); say(r.data.error); waitForAuthorization(); return; }
      if (r.status !== 200) { say(r.data.error); return; }
      say('');
      $('who').textContent = r.data.user;
      var list = $('tables');
      list.textContent = '';
      r.data.tables.forEach(function (table) {
        var item = document.createElement('li');
        item.className = (table.isFree ? 'free' : 'occupied') + (table.mayTake ? '' : ' closed');
        item.textContent = table.description;
        if (table.mayTake) item.addEventListener('click', function () { openTable(table.id); });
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

  // Any answer that ends the session or the authorization, handled once.
  function refused(r) {
    if (r.status === 401) { setToken(''); say(r.data.error); show('login'); return true; }
    if (r.status === 403 && r.data.error && r.data.error.indexOf('autorizado') >= 0) {
      setToken(''); say(r.data.error); waitForAuthorization(); return true;
    }
    if (r.status >= 400) { say(r.data.error); return true; }
    return false;
  }

  function element(tag, text, className) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  function openTable(id) {
    call('GET', '/api/tables/' + id + '/accounts').then(function (r) {
      if (refused(r)) return;
      say('');
      current.table = r.data.table;
      $('tableName').textContent = r.data.table.description;
      $('alias').value = r.data.defaultAlias;
      var list = $('accounts');
      list.textContent = '';
      r.data.accounts.forEach(function (account) {
        var li = element('li', account.alias);
        li.addEventListener('click', function () { openAccount(account.id); });
        list.appendChild(li);
      });
      show('table');
    }, failed);
  }

  function newAccount(event) {
    event.preventDefault();
    call('POST', '/api/tables/' + current.table.id + '/accounts',
         { alias: $('alias').value, persons: $('persons').value }).then(function (r) {
      if (refused(r)) return;
      openAccount(r.data.id);
    }, failed);
  }

  function showAccount(data) {
    current.account = data;
    current.table = data.table;
    $('accountName').textContent = data.table.description + ' · ' + data.alias + ' · ' + data.persons + ' pers.';
    $('total').textContent = '$' + data.total;
    $('sentSummary').hidden = true;
    var list = $('items');
    list.textContent = '';
    data.items.forEach(function (item) {
      var li = element('li', undefined, item.sent ? 'sent' : '');
      var left = element('span', item.qty + ' × ' + item.article);
      if (item.note) left.appendChild(element('small', item.note));
      left.appendChild(element('small', item.sent ? 'Enviado' : 'Sin enviar'));
      li.appendChild(left);
      li.appendChild(element('span', '$' + item.amount));
      li.addEventListener('click', function () { editItem(item); });
      list.appendChild(li);
    });
    show('account');
  }

  function openAccount(id) {
    call('GET', '/api/accounts/' + id).then(function (r) {
      if (refused(r)) return;
      say('');
      showAccount(r.data);
    }, failed);
  }

  // After "Pedir": what went to the kitchen, what to the bar, what stayed.
  function showSent(data) {
    var box = $('sentSummary');
    box.textContent = '';
    var places = [{ bar: false, title: 'A la COCINA: ' }, { bar: true, title: 'Al BAR: ' }];
    places.forEach(function (place) {
      var lines = data.sent.filter(function (s) { return s.bar === place.bar; })
        .map(function (s) { return s.qty + ' ' + s.article; });
      if (lines.length > 0) box.appendChild(element('p', place.title + lines.join(', ')));
    });
    if (data.message) box.appendChild(element('p', data.message));
    box.hidden = box.children.length === 0;
  }

  function sendRequests() {
    call('POST', '/api/accounts/' + current.account.id + '/send').then(function (r) {
      if (refused(r)) return;
      say('Enviados: ' + r.data.sent.length + ' artículo(s).' + (r.data.message ? ' ' + r.data.message : ''),
          !r.data.message);
      showAccount(r.data);
      showSent(r.data);
    }, failed);
  }

  function askTicket() {
    call('POST', '/api/accounts/' + current.account.id + '/ticket').then(function (r) {
      if (refused(r)) return;
      say(r.data.message, true);
    }, failed);
  }

  // An article's picture, fetched with the session (an <img> cannot send it),
  // once for the page (and kept by the browser's cache for an hour).
  function picture(li, id) {
    var shown = function (url) {
      var img = element('img');
      img.alt = '';
      img.src = url;
      li.insertBefore(img, li.firstChild);
    };
    if (pictures[id]) { shown(pictures[id]); return; }
    fetch('/api/articles/' + id + '/picture', { headers: { 'Authorization': 'Bearer ' + token } })
      .then(function (response) { return response.ok ? response.blob() : null; })
      .then(function (blob) {
        if (!blob) return;
        pictures[id] = URL.createObjectURL(blob);
        shown(pictures[id]);
      }, function () {});
  }

  // A category's articles, asked for when it is chosen; the list says which
  // category it shows (data-category) once they are in.
  function showCategory(index) {
    current.category = index;
    var chips = $('categories').children;
    for (var i = 0; i < chips.length; ++i) chips[i].className = i === index ? 'chosen' : '';
    var list = $('articles');
    list.textContent = '';
    delete list.dataset.category;
    var category = current.menu.categories[index];
    if (!category) return;
    call('GET', '/api/menu/' + category.id).then(function (r) {
      if (current.category !== index) return; // another was chosen meanwhile
      if (refused(r)) return;
      r.data.articles.forEach(function (article) {
        var li = element('li');
        li.appendChild(element('span', article.description));
        li.appendChild(element('span', '$' + article.price));
        li.addEventListener('click', function () { chooseArticle(article); });
        if (article.picture) picture(li, article.id);
        list.appendChild(li);
      });
      list.dataset.category = String(category.id);
    }, failed);
  }

  function openMenu() {
    call('GET', '/api/menu').then(function (r) {
      if (refused(r)) return;
      say('');
      current.menu = r.data;
      var chips = $('categories');
      chips.textContent = '';
      r.data.categories.forEach(function (category, index) {
        var li = element('li', category.description);
        li.addEventListener('click', function () { showCategory(index); });
        chips.appendChild(li);
      });
      showCategory(Math.min(current.category, r.data.categories.length - 1));
      show('menu');
    }, failed);
  }

  // The item form: a new one from the menu (article) or an item of the account.
  function itemForm(title, qty, price, note, forNew) {
    var may = current.account.may;
    $('itemName').textContent = title;
    $('qty').value = qty;
    $('price').value = price;
    $('price').disabled = forNew || !may.changePrice;
    $('price').hidden = $('priceLabel').hidden = forNew;
    $('note').value = note;
    $('removeItem').hidden = forNew || !may.remove;
    $('confirmRemove').hidden = true;
    var sentWithReason = !forNew && current.item.sent && current.account.reasons.length > 0;
    $('reason').hidden = $('reasonLabel').hidden = !sentWithReason;
    if (sentWithReason) {
      $('reason').textContent = '';
      current.account.reasons.forEach(function (reason) { $('reason').appendChild(element('option', reason)); });
    }
    show('item');
  }

  function chooseArticle(article) {
    current.item = { article: article.id };
    itemForm(article.description + ' · $' + article.price, '1', article.price, '', true);
  }

  function editItem(item) {
    current.item = item;
    itemForm(item.article, item.qty, item.price, item.note, false);
  }

  function step(delta) {
    var value = parseFloat($('qty').value) || 0;
    var next = Math.min(MOST_QTY, Math.max(1, Math.floor(value) + delta));
    if (!current.account.may.reduce && current.item.qty && next < parseFloat(current.item.qty)) return;
    $('qty').value = String(next);
  }

  function saveItem() {
    var item = current.item;
    var base = '/api/accounts/' + current.account.id + '/items';
    if (item.article && !item.id) {
      var note = $('note').value.trim();
      call('POST', base, { article: item.article, qty: $('qty').value }).then(function (r) {
        if (refused(r)) return;
        say('');
        if (!note) { showAccount(r.data); return; }
        // the note the waiter wrote while adding goes with the new line
        call('PUT', base + '/' + r.data.item + '/note', { note: note }).then(function (n) {
          if (refused(n)) return;
          showAccount(n.data);
        }, failed);
      }, failed);
      return;
    }
    var body = { qty: $('qty').value };
    if (current.account.may.changePrice) body.price = $('price').value;
    call('PUT', base + '/' + item.id, body).then(function (r) {
      if (refused(r)) return;
      if ($('note').value === item.note) { showAccount(r.data); tell(r.data); return; }
      // a raised sent item: the note goes with the new line, the one still to send
      call('PUT', base + '/' + (r.data.item || item.id) + '/note', { note: $('note').value }).then(function (n) {
        if (refused(n)) return;
        showAccount(n.data);
        tell(r.data);
      }, failed);
    }, failed);
  }

  // What a change told the kitchen or the bar, or left for "Pedir".
  function tell(data) {
    say(data.message || '', !(data.voided && !data.voided.printed));
  }

  // "Quitar" asks first, with the reason when the business asks for one.
  function askRemove() {
    $('confirmRemove').hidden = false;
  }

  function removeItem() {
    var item = current.item;
    var body = $('reason').hidden ? undefined : { reason: $('reason').value };
    call('DELETE', '/api/accounts/' + current.account.id + '/items/' + item.id, body).then(function (r) {
      if (refused(r)) return;
      showAccount(r.data);
      tell(r.data);
    }, failed);
  }

  function back(event) {
    var to = event.target.getAttribute('data-back');
    if (to === 'floor') loadFloor();
    else if (to === 'table') openTable(current.table.id);
    else openAccount(current.account.id);
  }

  function logIn(event) {
    event.preventDefault();
    var password = $('password').value;
    $('password').value = '';
    call('POST', '/api/login', { code: deviceCode(), user: $('user').value.trim(), password: password })
      .then(function (r) {
        if (r.status === 200) { setToken(r.data.token); loadFloor(); return; }
        say(r.data.error);
        if (r.status === 403) waitForAuthorization();
      }, failed);
  }

  function logOut() {
    call('POST', '/api/logout').then(function () {}, function () {});
    setToken('');
    say('');
    show('login');
  }

  function start() {
    register().then(function (r) {
      if (r.status !== 200) { say(r.data.error); return; }
      if (!r.data.authorized) { waitForAuthorization(); return; }
      // a reload keeps the login of this tab, while the server still knows it
      if (token) loadFloor(); else show('login');
    }, function () { failed(); setTimeout(start, POLL_MS); });
  }

  document.addEventListener('DOMContentLoaded', function () {
    $('login').addEventListener('submit', logIn);
    $('logout').addEventListener('click', logOut);
    $('keepItem').addEventListener('click', function () { $('confirmRemove').hidden = true; });
    $('confirmRemoveItem').addEventListener('click', removeItem);
    $('open').addEventListener('submit', newAccount);
    $('addItems').addEventListener('click', openMenu);
    $('send').addEventListener('click', sendRequests);
    $('ticket').addEventListener('click', askTicket);
    $('less').addEventListener('click', function () { step(-1); });
    $('more').addEventListener('click', function () { step(1); });
    $('saveItem').addEventListener('click', saveItem);
    $('removeItem').addEventListener('click', askRemove);
    Array.prototype.forEach.call(document.querySelectorAll('button[data-back]'), function (b) {
      b.addEventListener('click', back);
    });
    start();
  });
})();

// A waiter's phone in Debian's Chromium, headless, driven through the
// phones' page as a waiter uses it: the phone registers and waits for its
// authorization, the waiter logs in (a wrong password first), reloads the
// page (still logged in), opens an account on a table, adds articles from
// the menu (the first with a note, written while adding), adds one more and
// removes it again (asked first), presses "Pedir" (told what went where) and
// asks for the account's ticket; then, when the phone has been taken off the
// authorized ones, the next tap sends it back to waiting. At each page the
// phone held in one hand is checked: the way back and the main actions in
// the bottom half of the screen, every button at least 44 px high, the total
// always on the screen.
//
// It talks with the test that runs the server on its standard streams:
//   out: WAITING <device code>   the page shows "Esperando autorización…"
//   out: SAID <step> <message>   what the page's message line says at a step
//   out: ORDERED <account name>  "Pedir" and "Cuenta" done
//   in:  REVOKED                 the phone is no longer authorized
//   out: DONE
// Anything unexpected ends it with a message on standard error and exit 1.
//
// node waiter.mjs --url https://127.0.0.1:PORT --certificate phones-cert.pem
//                 --user NAME --password DIGITS --table NAME
//                 --article NAME:QTY [--article NAME:QTY ...] --note TEXT
//                 [--browser /usr/bin/chromium] [--screenshots DIR]
import { createHash, X509Certificate } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';

const { values: options } = parseArgs({
  options: {
    url: { type: 'string' },
    certificate: { type: 'string' },
    user: { type: 'string' },
    password: { type: 'string' },
    table: { type: 'string' },
    article: { type: 'string', multiple: true },
    note: { type: 'string' },
    browser: { type: 'string', default: '/usr/bin/chromium' },
    screenshots: { type: 'string' },
  },
});

const STEP_MS = 15000;

// The one certificate this phone trusts: the server station's, by the hash of
// its public key, as Chromium takes it; any other certificate is still refused.
function spkiHash(pemFile) {
  const certificate = new X509Certificate(readFileSync(pemFile));
  const der = certificate.publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(der).digest('base64');
}

const input = createInterface({ input: process.stdin });
const lines = input[Symbol.asyncIterator]();
async function heard(expected) {
  const { value, done } = await lines.next();
  if (done || value.trim() !== expected) throw new Error(`expected "${expected}" from the test, got "${value}"`);
}

function tell(line) {
  process.stdout.write(line + '\n');
}

let shots = 0;
async function snapshot(page, name) {
  if (options.screenshots) await page.screenshot({ path: join(options.screenshots, `${++shots}-${name}.png`), fullPage: true });
}

async function message(page) {
  return (await page.locator('#message').textContent()).trim();
}

// Waits until the page's message line says something containing text.
async function messageSays(page, text) {
  await page.waitForFunction((t) => document.getElementById('message').textContent.includes(t), text, { timeout: STEP_MS });
  return message(page);
}

async function visible(page, selector) {
  await page.locator(selector).waitFor({ state: 'visible', timeout: STEP_MS });
}

const VIEWPORT = { width: 390, height: 844 };

// The page shown as a thumb reaches it: its bar's buttons (the way back and
// the main actions) in the bottom half of the screen, and every button shown
// at least 44 px high and inside the screen.
async function thumbReaches(page, section) {
  const bar = page.locator(`#${section} .bar button`);
  if ((await bar.count()) === 0) throw new Error(`#${section} has no buttons at the bottom`);
  for (let i = 0; i < (await bar.count()); ++i) {
    const box = await bar.nth(i).boundingBox();
    if (!box || box.y < VIEWPORT.height / 2 || box.y + box.height > VIEWPORT.height)
      throw new Error(`"${await bar.nth(i).textContent()}" of #${section} is out of the thumb's reach: ${JSON.stringify(box)}`);
  }
  const buttons = page.locator(`#${section} button:visible`);
  for (let i = 0; i < (await buttons.count()); ++i) {
    const box = await buttons.nth(i).boundingBox();
    if (box && box.height < 44) throw new Error(`"${await buttons.nth(i).textContent()}" of #${section} is ${box.height} px high`);
  }
}

// Finds an article in the menu, going through its categories, and adds it,
// with a note when one is given.
async function addArticle(page, description, qty, note) {
  await page.locator('#addItems').click();
  await visible(page, '#menu');
  const chips = page.locator('#categories li');
  const article = page.locator('#articles li', { has: page.locator('span', { hasText: description }) });
  // each category's articles come when it is chosen
  const loaded = () => page.waitForFunction(() => 'category' in document.getElementById('articles').dataset);
  await loaded();
  for (let i = 0; (await article.count()) === 0; ++i) {
    if (i >= (await chips.count())) throw new Error(`"${description}" is not in the menu`);
    await chips.nth(i).click();
    await loaded();
  }
  await thumbReaches(page, 'menu');
  await article.first().click();
  await visible(page, '#item');
  await thumbReaches(page, 'item');
  if (!(await page.locator('#note').isVisible())) throw new Error('no note when adding');
  if (note) await page.locator('#note').fill(note);
  for (let n = 1; n < qty; ++n) await page.locator('#more').click();
  if ((await page.locator('#qty').inputValue()) !== String(qty)) throw new Error(`the quantity of ${description} is not ${qty}`);
  await page.locator('#saveItem').click();
  await visible(page, '#account');
  await page.locator('#items li', { hasText: note || description }).first().waitFor({ timeout: STEP_MS });
}

async function main() {
  const browser = await chromium.launch({
    executablePath: options.browser,
    args: [`--ignore-certificate-errors-spki-list=${spkiHash(options.certificate)}`],
  });
  try {
    // a phone held in one hand
    const context = await browser.newContext({
      viewport: VIEWPORT,
      deviceScaleFactor: 2,
      isMobile: true,
      hasTouch: true,
      locale: 'es-MX',
    });
    const page = await context.newPage();
    page.setDefaultTimeout(STEP_MS);
    page.on('pageerror', (error) => { throw new Error(`the page failed: ${error.message}`); });

    await page.goto(options.url);
    await visible(page, '#waiting');
    const code = (await page.locator('#code').textContent()).trim();
    if (!/^[0-9a-f-]{36}$/.test(code)) throw new Error(`the device code "${code}" is not one the page makes`);
    await snapshot(page, 'waiting');
    tell(`WAITING ${code}`);

    // the page asks again every few seconds until the administrator authorizes it
    await page.locator('#login').waitFor({ state: 'visible', timeout: 30000 });
    await page.locator('#user').fill(options.user);
    await page.locator('#password').fill('9' + options.password);
    await page.locator('#login button[type=submit]').click();
    tell(`SAID wrong-password ${await messageSays(page, 'incorrect')}`);
    if ((await page.locator('#password').inputValue()) !== '') throw new Error('the password stayed in its box');
    await page.locator('#password').fill(options.password);
    await page.locator('#login button[type=submit]').click();
    await visible(page, '#floor');
    await thumbReaches(page, 'floor');
    // a reload (or a tab the phone discarded) keeps the login
    await page.reload();
    await visible(page, '#floor');
    await snapshot(page, 'floor');

    await page.locator('#tables li', { hasText: options.table }).first().click();
    await visible(page, '#table');
    await thumbReaches(page, 'table');
    await page.locator('#alias').fill('ventana');
    await page.locator('#persons').fill('2');
    await page.locator('#open button[type=submit]').click();
    await visible(page, '#account');
    const accountName = (await page.locator('#accountName').textContent()).trim();

    for (const [index, wanted] of options.article.entries()) {
      const [description, qty] = wanted.split(':');
      await addArticle(page, description, Number(qty), index === 0 ? options.note : undefined);
    }
    await thumbReaches(page, 'account');
    // one more of the first, then removed again: "Quitar" asks first, "No" keeps it
    const first = options.article[0].split(':')[0];
    await addArticle(page, first, 1);
    const lines = page.locator('#items li', { hasText: first });
    if ((await lines.count()) !== 2) throw new Error(`the new line of ${first} is not on the account`);
    await lines.last().click();
    await visible(page, '#item');
    await page.locator('#removeItem').click();
    await visible(page, '#confirmRemove');
    await snapshot(page, 'confirm-remove');
    await page.locator('#keepItem').click();
    if (await page.locator('#confirmRemove').isVisible()) throw new Error('"No" did not keep the item');
    await page.locator('#removeItem').click();
    await page.locator('#confirmRemoveItem').click();
    await visible(page, '#account');
    await page.waitForFunction((t) => [...document.querySelectorAll('#items li')].filter((li) => li.textContent.includes(t)).length === 1, first);
    const total = await page.locator('#total').boundingBox();
    if (!total || total.y + total.height > VIEWPORT.height) throw new Error('the total is not on the screen');
    await snapshot(page, 'account');

    await page.locator('#send').click();
    tell(`SAID send ${await messageSays(page, 'Enviados')}`);
    const unsent = await page.locator('#items li', { hasText: 'Sin enviar' }).count();
    if (unsent !== 0) throw new Error(`${unsent} item(s) still show "Sin enviar" after Pedir`);
    const summary = (await page.locator('#sentSummary').textContent()).trim();
    if (!summary.includes('A la COCINA:') || !summary.includes('Al BAR:'))
      throw new Error(`after Pedir the page does not say what went where: "${summary}"`);
    await snapshot(page, 'sent');
    await page.locator('#ticket').click();
    tell(`SAID ticket ${await messageSays(page, 'imprimi')}`);
    tell(`ORDERED ${accountName}`);

    await heard('REVOKED');
    await page.locator('#account button.back').click();
    await visible(page, '#waiting');
    tell(`SAID revoked ${await message(page)}`);
    await snapshot(page, 'revoked');
    tell('DONE');
  } finally {
    await browser.close();
    input.close();
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    process.stderr.write(`waiter.mjs: ${error.stack || error}\n`);
    process.exit(1);
  },
);

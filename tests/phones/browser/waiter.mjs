// A waiter's phone in Debian's Chromium, headless, driven through the
// phones' page as a waiter uses it: the phone registers and waits for its
// authorization, the waiter logs in (a wrong password first), opens an
// account on a table, adds articles from the menu, writes a note, presses
// "Pedir" and asks for the account's ticket; then, when the phone has been
// taken off the authorized ones, the next tap sends it back to waiting.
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

// Finds an article in the menu, going through its categories, and adds it.
async function addArticle(page, description, qty) {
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
  await article.first().click();
  await visible(page, '#item');
  for (let n = 1; n < qty; ++n) await page.locator('#more').click();
  if ((await page.locator('#qty').inputValue()) !== String(qty)) throw new Error(`the quantity of ${description} is not ${qty}`);
  await page.locator('#saveItem').click();
  await visible(page, '#account');
  await page.locator('#items li', { hasText: description }).waitFor({ timeout: STEP_MS });
}

async function main() {
  const browser = await chromium.launch({
    executablePath: options.browser,
    args: [`--ignore-certificate-errors-spki-list=${spkiHash(options.certificate)}`],
  });
  try {
    // a phone held in one hand
    const context = await browser.newContext({
      viewport: { width: 360, height: 740 },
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
    await snapshot(page, 'floor');

    await page.locator('#tables li', { hasText: options.table }).first().click();
    await visible(page, '#table');
    await page.locator('#alias').fill('ventana');
    await page.locator('#persons').fill('2');
    await page.locator('#open button[type=submit]').click();
    await visible(page, '#account');
    const accountName = (await page.locator('#accountName').textContent()).trim();

    for (const wanted of options.article) {
      const [description, qty] = wanted.split(':');
      await addArticle(page, description, Number(qty));
    }
    // a note on the first item
    const first = options.article[0].split(':')[0];
    await page.locator('#items li', { hasText: first }).click();
    await visible(page, '#item');
    await page.locator('#note').fill(options.note);
    await page.locator('#saveItem').click();
    await page.locator('#items li', { hasText: options.note }).waitFor({ timeout: STEP_MS });
    await snapshot(page, 'account');

    await page.locator('#send').click();
    tell(`SAID send ${await messageSays(page, 'Enviados')}`);
    const unsent = await page.locator('#items li', { hasText: 'Sin enviar' }).count();
    if (unsent !== 0) throw new Error(`${unsent} item(s) still show "Sin enviar" after Pedir`);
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

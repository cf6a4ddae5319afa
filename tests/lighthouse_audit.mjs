// Audits pages of a served site with Lighthouse in one Chromium, each with
// a phone's screen ("mobile") or a desktop's ("desktop"), and checks what
// lighthouse_test.sh asks of them: accessibility and best practices at
// MIN_SCORE or more, and no error logged to the console.
//
//   node lighthouse_audit.mjs PACKAGES CHROMIUM BASE_URL REPORTS FORM:PAGE...
//
// PACKAGES is the folder whose node_modules hold lighthouse; REPORTS a folder
// for the JSON reports. Prints one line per page and form factor, and every
// fault; exits 1 when there is any.
import {createRequire} from 'node:module';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

const MIN_SCORE = 95;
const CATEGORIES = ['accessibility', 'best-practices'];
const CHROME_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];

const [packages, chromePath, baseUrl, reports, ...audits] = process.argv.slice(2);
const require = createRequire(join(packages, 'package.json'));
const load = name => import(pathToFileURL(require.resolve(name)).href);
const {default: lighthouse} = await load('lighthouse');
const {default: desktopConfig} = await load('lighthouse/core/config/desktop-config.js');
const chromeLauncher = await load('chrome-launcher');

// The faults of one report, as lines to print.
function faults(lhr) {
  const found = [];
  if (lhr.runtimeError) found.push(`Lighthouse could not audit the page: ${lhr.runtimeError.message}`);
  for (const name of CATEGORIES) {
    const category = lhr.categories[name];
    const score = Math.round(100 * (category.score ?? 0));
    if (score >= MIN_SCORE) continue;
    const failing = category.auditRefs.map(ref => lhr.audits[ref.id])
        .filter(a => a.score !== null && a.score < 1 && ['binary', 'numeric'].includes(a.scoreDisplayMode))
        .map(a => `${a.id} (${a.title})`);
    found.push(`${name} ${score} < ${MIN_SCORE}; failing: ${failing.join(', ')}`);
  }
  for (const item of lhr.audits['errors-in-console'].details?.items ?? []) {
    found.push(`console error: ${item.description} ${item.sourceLocation?.url ?? ''}`);
  }
  return found;
}

const chrome = await chromeLauncher.launch({chromePath, chromeFlags: CHROME_FLAGS, logLevel: 'silent'});
let failed = false;
try {
  const configs = {mobile: undefined, desktop: desktopConfig};
  for (const audit of audits) {
    const split = audit.indexOf(':');
    const [form, page] = [audit.slice(0, split), audit.slice(split + 1)];
    if (!(form in configs)) throw new Error(`no form factor ${form} (mobile or desktop): ${audit}`);
    const flags = {port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES,
      disableFullPageScreenshot: true};
    const result = await lighthouse(`${baseUrl}/${page}`, flags, configs[form]);
    const lhr = result.lhr;
    writeFileSync(join(reports, `${page.replace(/^.*\//, '').replace(/\.htm$/, '')}-${form}.json`), result.report);
    const score = name => String(Math.round(100 * (lhr.categories[name].score ?? 0))).padStart(3);
    console.log(`${`${page} (${form})`.padEnd(30)} accessibility ${score('accessibility')}` +
        `  best practices ${score('best-practices')}`);
    for (const fault of faults(lhr)) {
      console.log(`FAIL: ${page} (${form}): ${fault}`);
      failed = true;
    }
  }
} finally {
  await chrome.kill();
}
process.exit(failed ? 1 : 0);

// Debian's Chromium, headless, driven by playwright-core: the browser named by
// VESTROW_CHROMIUM, else the first chromium on PATH. Every page it opens fails
// its test on a console error, an uncaught error, or a request for anything
// but the page's own data.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

function chromiumPath() {
  if (process.env.VESTROW_CHROMIUM) return process.env.VESTROW_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH: install it (scripts/install-deps) or set VESTROW_CHROMIUM');
}

const chromiumArgs = () => [
    '--disable-gpu',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

// `extraArgs` go after the usual ones (a benchmark's switch of a browser feature).
export async function launch(extraArgs = []) {
  // Playwright passes --no-sandbox itself; Chromium needs it as root only.
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: [...chromiumArgs(), ...extraArgs] });
}

// A browser whose process a test can kill, as a crash or a killed session would.
export async function launchKillable() {
  const server = await chromium.launchServer({ executablePath: chromiumPath(), headless: true, args: chromiumArgs() });
  const browser = await chromium.connect(server.wsEndpoint());
  return { browser, kill: () => server.process().kill('SIGKILL') };
}

// What would fail a test on `page`: console errors, uncaught errors, and
// requests for anything `own(url)` does not take as the page's own.
export function watchProblems(page, own) {
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith('data:') && !url.startsWith('blob:') && !own(url)) problems.push(`request: ${url}`);
  });
  return problems;
}

// Opens `file` from disk; `problems` collects what would fail a test.
export async function openPage(browser, file, { width = 1400, height = 900 } = {}) {
  const page = await browser.newPage({ viewport: { width, height } });
  const problems = watchProblems(page, (url) => url === `file://${path.resolve(file)}`);
  await page.goto(`file://${path.resolve(file)}`);
  await page.waitForFunction(() => window.vestrowViewer?.ready === true || document.querySelector('.failure'), null, {
    timeout: 60_000,
  });
  return { page, problems };
}

export function writeShot(file, bytes) {
  fs.writeFileSync(file, bytes);
}

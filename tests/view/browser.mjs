// Debian's headless Chromium under puppeteer-core, and a halvenor-sim server
// (view or play) on a free port, for the browser tests and the screenshots.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// HALVENOR_CHROMIUM names another Chromium build.
const chromium = process.env.HALVENOR_CHROMIUM ?? '/usr/bin/chromium-headless-shell';

export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'halvenor-chromium-'));
  const args = [
    '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root; users run it unsandboxed only then.
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// Starts `halvenor-sim COMMAND ...` serving on a free port and resolves with
// its address once it prints it; stop() sends SIGINT and resolves with the
// exit status, exited with it however the server ends.
export function startServer(simulator, args) {
  const child = spawn(simulator, [...args, '--port', '0'], {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  let errors = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  const address = new Promise((resolve, reject) => {
    child.stdout.on('data', () => {
      const match = /http:\/\/\S+\//.exec(output);
      if (match) {
        resolve(match[0]);
      }
    });
    exited.then((status) => reject(new Error(`halvenor-sim ${args[0]} exited (${status}): ${errors}`)));
  });
  return {
    address,
    exited,
    stop: async () => {
      child.kill('SIGINT');
      return exited;
    },
    output: () => output,
    errors: () => errors,
  };
}

export function startViewer(simulator, runs) {
  return startServer(simulator, ['view', ...runs]);
}

// @vitest-environment node
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { zoomFactorProperty } from './zoom/math';

const root = fileURLToPath(new URL('..', import.meta.url));
const outDir = mkdtempSync(join(tmpdir(), 'tessivar-page-'));
let files: string[] = [];
const read = (name: string) => readFileSync(join(outDir, name), 'utf8');
const asset = (extension: string) => files.find((name) => name.endsWith(extension))!;

function listFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory()
      ? listFiles(join(dir, entry.name))
      : [relative(outDir, join(dir, entry.name))],
  );
}

beforeAll(async () => {
  await build({ root, mode: 'production', logLevel: 'silent', build: { outDir } });
  files = listFiles(outDir).sort();
}, 60_000);

afterAll(() => rmSync(outDir, { recursive: true, force: true }));

describe('the packaged page', () => {
  it('consists of the document, one script, one style sheet and the icon', () => {
    expect(files).toEqual([
      expect.stringMatching(/^assets\/index-[0-9a-f]{8}\.(css|js)$/),
      expect.stringMatching(/^assets\/index-[0-9a-f]{8}\.(css|js)$/),
      'index.html',
      'plome.svg',
    ]);
  });

  it('names the script and the style sheet in the document, with no inline code', () => {
    expect(read('index.html')).toBe(`<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <link rel="icon" type="image/svg+xml" href="/plome.svg" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>Tessivar</title>
    <script type="module" crossorigin src="/${asset('.js')}"></script>
    <link rel="stylesheet" href="/${asset('.css')}">
  </head>
  <body>
    <div id="app"></div>
  </body>
</html>
`);
    expect(read(asset('.js'))).not.toContain('modulepreload');
  });

  it('scales the picture by the property the lens sets', () => {
    expect(read(asset('.css'))).toContain(`scale(var(${zoomFactorProperty}))`);
  });

  it('keeps the six style rules in order', () => {
    // Comments say why a rule is as it is; they are no part of a selector.
    const css = read(asset('.css')).replace(/\/\*[\s\S]*?\*\//g, '');
    const selectors = [...css.matchAll(/([^{}]+)\{/g)].map((m) => m[1].trim().replace(/\s+/g, ' '));
    expect(selectors).toEqual([
      '.wrapper',
      '.wrapper::after',
      '.wrapper .screen',
      '.wrapper.hide',
      'html, body',
      'html #app, body #app',
    ]);
  });
});

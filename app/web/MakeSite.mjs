// Writes the site to serve from the files the build made (STAGING): the page's code, fonts and
// sheets under names that carry their content's hash (`tazzle.3f9a0c1e2b4d5e6f.wasm`), which a
// browser or a proxy may then keep a year without asking again; the page, the manifest, the
// icons, the bot's files (for tests) and the service worker under their own names, since they are
// what leads to the hashed ones. The page learns the names from a table written into it; the
// service worker gets the site's files (kept whole when it installs), the sheets (kept as the
// page fetches them: a phone needs those of one screen size) and a version made of them all.
//
//     node app/web/MakeSite.mjs STAGING SITE SW_TEMPLATE FILE...
//
// SITE is emptied first, so that nothing of an older build is served or kept beside this one.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [staging, site, template, ...names] = process.argv.slice(2);
const files = [...new Set(names)].sort();
const hashed = (name) => /^(loader\.js|tazzle\.js|tazzle\.wasm|font-[a-z]+\.woff2|sheet-[0-9a-z-]+\.webp)$/.test(name);
const contentHash = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);

rmSync(site, { recursive: true, force: true });
mkdirSync(site, { recursive: true });
const table = {};
for (const name of files) {
  if (name === 'index.html') continue;
  let served = name;
  if (hashed(name)) {
    const dot = name.lastIndexOf('.');
    served = `${name.slice(0, dot)}.${contentHash(readFileSync(join(staging, name)))}${name.slice(dot)}`;
    table[name] = served;
  }
  copyFileSync(join(staging, name), join(site, served));
}

// The page: its table of names, and its one static reference to a hashed file.
const marker = '{ /* the build writes the hashed names here */ }';
let page = readFileSync(join(staging, 'index.html'), 'utf8');
if (!page.includes(marker) || !page.includes('src="loader.js"')) throw new Error('index.html has no place for the names');
page = page.replace(marker, JSON.stringify(table)).replace('src="loader.js"', `src="${table['loader.js']}"`);
writeFileSync(join(site, 'index.html'), page);

// The service worker: the bot's files and the worker itself are not the player's site.
const served = Object.keys(table).map((n) => table[n]).concat(files.filter((n) => !hashed(n)));
const mine = served.filter((n) => !n.startsWith('tazzle-bot.') && n !== 'sw.js').sort();
const isSheet = (n) => /^sheet-.*\.webp$/.test(n);
const version = createHash('sha256');
for (const n of mine) version.update(`${n}\0`).update(readFileSync(join(site, n))).update('\0');
const head = `const BUILD = '${version.digest('hex').slice(0, 16)}';\nconst FILES = ${JSON.stringify(mine.filter((n) => !isSheet(n)))};\n` +
             `const SHEETS = ${JSON.stringify(mine.filter(isSheet))};\n`;
writeFileSync(join(site, 'sw.js'), head + readFileSync(template, 'utf8'));

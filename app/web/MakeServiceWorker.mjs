// Writes the site's service worker: the site's own files (kept whole when it installs), the
// sheets (kept as the page fetches them: a phone needs those of one screen size alone), and a
// version made of all their contents, so a new build is a new cache.
//
//     node app/web/MakeServiceWorker.mjs SITE TEMPLATE FILE...
//
// The FILEs are the names the build put in SITE; the bot's (for tests) are left out.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, template, ...names] = process.argv.slice(2);
const files = [...new Set(names)].filter((name) => name !== 'sw.js' && !name.startsWith('tazzle-bot.')).sort();
const hash = createHash('sha256');
for (const name of files) hash.update(`${name}\0`).update(readFileSync(join(site, name))).update('\0');
const build = hash.digest('hex').slice(0, 16);
const isSheet = (name) => /^sheet-.*\.webp$/.test(name);
const head = `const BUILD = '${build}';\nconst FILES = ${JSON.stringify(files.filter((n) => !isSheet(n)))};\n` +
             `const SHEETS = ${JSON.stringify(files.filter(isSheet))};\n`;
writeFileSync(join(site, 'sw.js'), head + readFileSync(template, 'utf8'));

// Writes the site's service worker: the files the build put in the site (the bot's, a test's
// tool, left out) and a version made of their contents, so a new build is a new cache.
//
//     node app/web/MakeServiceWorker.mjs SITE TEMPLATE
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, template] = process.argv.slice(2);
const files = readdirSync(site)
  .filter((name) => name !== 'sw.js' && !name.startsWith('tazzle-bot.') && statSync(join(site, name)).isFile())
  .sort();
const hash = createHash('sha256');
for (const name of files) hash.update(`${name}\0`).update(readFileSync(join(site, name))).update('\0');
const build = hash.digest('hex').slice(0, 16);
const head = `const BUILD = '${build}';\nconst FILES = ${JSON.stringify(files)};\n`;
writeFileSync(join(site, 'sw.js'), head + readFileSync(template, 'utf8'));

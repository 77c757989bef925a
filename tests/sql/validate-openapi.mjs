// Reads OpenAPI documents with a real validator and prints one line per file:
//   node validate-openapi.mjs <core/js folder> <file>...
// "ok <file>" or "invalid <file>: <reason>"; the exit status is 1 when any file is invalid.
// A YAML and a JSON file of the same name must also read as the same document.
import { createRequire } from 'node:module';
import path from 'node:path';

const [coreJs, ...files] = process.argv.slice(2);
if (!coreJs || files.length === 0) {
  console.error('usage: node validate-openapi.mjs <core/js folder> <file>...');
  process.exit(2);
}
// The validator is a development package of the core's script facade.
const require = createRequire(path.join(coreJs, 'package.json'));
const SwaggerParser = require('@apidevtools/swagger-parser');

let failed = false;
const parsed = new Map();
for (const file of files) {
  try {
    parsed.set(file, await SwaggerParser.parse(file));
    await SwaggerParser.validate(file);
    console.log(`ok ${file}`);
  } catch (e) {
    failed = true;
    console.log(`invalid ${file}: ${String(e && e.message ? e.message : e).split('\n').join(' ')}`);
  }
}
for (const [file, doc] of parsed) {
  if (!file.endsWith('.yaml')) continue;
  const twin = file.slice(0, -'.yaml'.length) + '.json';
  if (!parsed.has(twin)) continue;
  if (JSON.stringify(doc) !== JSON.stringify(parsed.get(twin))) {
    failed = true;
    console.log(`invalid ${file}: reads differently from ${twin}`);
  }
}
process.exit(failed ? 1 : 0);

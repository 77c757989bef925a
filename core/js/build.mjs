// Bundles the facade, the SQL engine's loader and the core module's loader into one script.
// Usage: node build.mjs <core module loader .js> <output .js>
import { build } from 'esbuild';

const [coreLoader, outfile] = process.argv.slice(2);
if (!coreLoader || !outfile) {
  console.error('usage: node build.mjs <kestrova_core.js> <kestrova-core.js>');
  process.exit(2);
}

await build({
  entryPoints: [new URL('./src/index.js', import.meta.url).pathname],
  bundle: true,
  format: 'iife',
  platform: 'neutral',
  mainFields: ['main'],
  target: 'es2020',
  outfile,
  alias: { 'kestrova-core-module': coreLoader },
  // The loaders only reach for these under Node, which never runs the bundle.
  external: ['fs', 'path', 'crypto', 'node:fs', 'node:path', 'node:crypto', 'node:url', 'module'],
  logLevel: 'warning',
  legalComments: 'none',
});

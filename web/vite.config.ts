import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import { fileURLToPath } from 'node:url'

// Origins are fixed at build time; the native build passes them in.
const cdnBaseUrl = process.env.CORVANE_CDN_BASE_URL ?? 'https://ddragon.leagueoflegends.com'
const serviceBaseUrl = process.env.CORVANE_SERVICE_BASE_URL ?? 'https://api.corvane.app'

// How the page is cut into files (every file: its module's name, a dash, the
// content hash):
// - index-<hash>.js: the main script: main.ts, App, the router, the home view
//   and whatever only they use.
// - GameIcon-<hash>.js: the shared chunk, preloaded by index.html: the
//   framework runtime (everything under node_modules) and every module of ours
//   that both the main script and a lazily-loaded view need, or that two views
//   need. The home view's components reach GameIcon, so the chunk is named
//   after it.
// - <View>-<hash>.js: one chunk per view that the router loads with
//   `component: () => import('./views/ProfileView.vue')`, holding that view and
//   what only it uses. A view imported statically (the home view) stays in the
//   main script.
// - index-<hash>.css: the one stylesheet.
const sharedChunk = 'GameIcon'

type ModuleGraph = {
  getModuleInfo(id: string): {
    isEntry: boolean
    importers: string[]
    dynamicImporters: string[]
  } | null
}

// The roots that load a module: the main entry and the lazily-loaded modules
// (views) from which it is reached through static imports only.
function loadingRoots(id: string, graph: ModuleGraph): Set<string> {
  const roots = new Set<string>()
  const seen = new Set<string>()
  const pending = [id]
  while (pending.length > 0) {
    const current = pending.pop() as string
    if (seen.has(current)) continue
    seen.add(current)
    const info = graph.getModuleInfo(current)
    if (!info) continue
    if (info.isEntry || info.dynamicImporters.length > 0) roots.add(current)
    pending.push(...info.importers)
  }
  return roots
}

function chunkOf(id: string, graph: ModuleGraph): string | null {
  if (/[\\/]node_modules[\\/]/.test(id) || id.startsWith('\0')) return sharedChunk
  return loadingRoots(id, graph).size > 1 ? sharedChunk : null
}

export default defineConfig({
  plugins: [vue(), tailwindcss()],
  define: {
    __CDN_BASE_URL__: JSON.stringify(cdnBaseUrl),
    __SERVICE_BASE_URL__: JSON.stringify(serviceBaseUrl),
  },
  build: {
    outDir: process.env.CORVANE_PAGE_OUT_DIR ?? fileURLToPath(new URL('../dist', import.meta.url)),
    emptyOutDir: true,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        codeSplitting: {
          groups: [
            { debugName: 'shared', name: (id: string, graph: ModuleGraph) => chunkOf(id, graph) },
          ],
        },
      },
    },
  },
  server: { port: 1420, strictPort: true, host: '127.0.0.1' },
  // Page tests. Every test file is named *.test.ts and lives under tests/
  // (tests/frame/**, tests/data/**) or beside the code under src/.
  // - Unit tests: every *.test.ts except *.browser.test.ts; run by
  //   `npx vitest run` with this file. They run in Node; a file that needs a
  //   DOM starts with the comment `// @vitest-environment happy-dom`.
  // - Browser tests: *.browser.test.ts; run by
  //   `npx vitest run --config vitest.browser.config.ts`, which drives
  //   /usr/bin/chromium through playwright-core against the built page in
  //   CORVANE_PAGE_DIR (built into a temporary folder when that is unset).
  //   Helpers for them: tests/frame/browser.ts.
  // ctest runs both (native/tests/web).
  test: {
    include: ['src/**/*.test.ts', 'tests/**/*.test.ts'],
    exclude: ['**/node_modules/**', '**/*.browser.test.ts'],
    environment: 'node',
  },
})

import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import { fileURLToPath } from 'node:url'

// Origins are fixed at build time; the native build passes them in.
const cdnBaseUrl = process.env.CORVANE_CDN_BASE_URL ?? 'https://ddragon.leagueoflegends.com'
const serviceBaseUrl = process.env.CORVANE_SERVICE_BASE_URL ?? 'https://api.corvane.app'

export default defineConfig({
  plugins: [vue(), tailwindcss()],
  define: {
    __CDN_BASE_URL__: JSON.stringify(cdnBaseUrl),
    __SERVICE_BASE_URL__: JSON.stringify(serviceBaseUrl),
  },
  build: {
    outDir: process.env.CORVANE_PAGE_OUT_DIR ?? fileURLToPath(new URL('../dist', import.meta.url)),
    emptyOutDir: true,
  },
  server: { port: 1420, strictPort: true, host: '127.0.0.1' },
  test: {
    include: ['src/**/*.test.ts', 'tests/**/*.test.ts'],
    environment: 'node',
  },
})

import { defineConfig } from 'vitest/config'

// Browser tests (*.browser.test.ts): Chromium driven by playwright-core
// against the built page. See the test conventions in vite.config.ts.
export default defineConfig({
  test: {
    include: ['src/**/*.browser.test.ts', 'tests/**/*.browser.test.ts'],
    exclude: ['**/node_modules/**'],
    environment: 'node',
    globalSetup: ['tests/frame/page-setup.ts'],
    testTimeout: 60_000,
    hookTimeout: 120_000,
    // Each file starts its own Chromium; two at a time keep a small machine responsive.
    maxWorkers: 2,
  },
})

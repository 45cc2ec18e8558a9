// Makes sure the browser tests have a built page: the folder named by
// CORVANE_PAGE_DIR, or a fresh build into a temporary folder. Tests read it
// with `inject('pageDir')`.
import { existsSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { build } from 'vite'
import type { TestProject } from 'vitest/node'

declare module 'vitest' {
  export interface ProvidedContext {
    pageDir: string
  }
}

export default async function setup(project: TestProject): Promise<(() => void) | void> {
  const given = process.env.CORVANE_PAGE_DIR
  if (given) {
    if (!existsSync(join(given, 'index.html'))) {
      throw new Error(`CORVANE_PAGE_DIR has no index.html: ${given}`)
    }
    project.provide('pageDir', given)
    return
  }
  const outDir = mkdtempSync(join(tmpdir(), 'corvane-page-'))
  await build({
    root: fileURLToPath(new URL('../..', import.meta.url)),
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
  })
  project.provide('pageDir', outDir)
  return () => rmSync(outDir, { recursive: true, force: true })
}

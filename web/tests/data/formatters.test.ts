import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { formatDuration, formatNumber, formatPercent, formatRelativeTime } from '../../src/lib/formatters'

// fr-FR groups digits with a narrow no-break space.
const nnbsp = '\u202f'

describe('formatNumber', () => {
  test.each([
    [3.14159, 2, '3,14'],
    [0.5, undefined, '0,5'],
    [7, 0, '7'],
    [7, 2, '7,00'],
    [2.25, 1, '2,3'],
    [-2.25, 1, '-2,3'],
    [2.5, 0, '3'],
    [-2.5, 0, '-3'],
    [1234567.891, 1, `1${nnbsp}234${nnbsp}567,9`],
  ])('%f with %s digits → %s', (value, digits, expected) => {
    expect(formatNumber(value, digits)).toBe(expected)
  })
})

describe('formatPercent', () => {
  test.each([
    [0.456, '46 %'],
    [0, '0 %'],
    [0.125, '13 %'],
    [1, '100 %'],
  ])('%f → %s', (ratio, expected) => {
    expect(formatPercent(ratio)).toBe(expected)
  })
})

describe('formatDuration', () => {
  test.each([
    [1845, '30:45'],
    [65, '1:05'],
    [3600, '60:00'],
    [59.9, '0:59'],
    [0, '0:00'],
  ])('%f s → %s', (seconds, expected) => {
    expect(formatDuration(seconds)).toBe(expected)
  })
})

describe('formatRelativeTime', () => {
  const now = Date.UTC(2025, 0, 15, 12, 0, 0)
  const minute = 60_000
  const hour = 60 * minute

  beforeEach(() => {
    vi.useFakeTimers()
    vi.setSystemTime(now)
  })
  afterEach(() => {
    vi.useRealTimers()
  })

  test.each([
    ['90 seconds ago (half toward +∞)', -1.5 * minute, 'il y a 1 minute'],
    ['150 seconds ago', -2.5 * minute, 'il y a 2 minutes'],
    ['now', 0, 'cette minute-ci'],
    ['59 minutes ago', -59 * minute, 'il y a 59 minutes'],
    ['60 minutes ago', -60 * minute, 'il y a 1 heure'],
    ['23.5 hours ago', -23.5 * hour, 'il y a 23 heures'],
    ['36 hours ago', -36 * hour, 'hier'],
    ['3 days ago', -72 * hour, 'il y a 3 jours'],
    ['in 5 minutes', 5 * minute, 'dans 5 minutes'],
  ])('%s', (_name, offset, expected) => {
    expect(formatRelativeTime(now + offset)).toBe(expected)
  })

  test.each([NaN, Infinity, -Infinity])('a time of %f reads "—"', (time) => {
    expect(formatRelativeTime(time)).toBe('—')
  })
})

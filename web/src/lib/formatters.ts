// fr-FR formatting of numbers, percentages, durations and relative times.

const numberFormats = new Map<number, Intl.NumberFormat>()

function numberFormat(digits: number): Intl.NumberFormat {
  let format = numberFormats.get(digits)
  if (!format) {
    // Intl's default rounding mode (halfExpand) takes halves away from zero.
    format = new Intl.NumberFormat('fr-FR', {
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    })
    numberFormats.set(digits, format)
  }
  return format
}

/** The value with exactly `digits` fraction digits: formatNumber(3.14159, 2) is "3,14". */
export function formatNumber(value: number, digits = 1): string {
  return numberFormat(digits).format(value)
}

/** A ratio as a rounded percentage: formatPercent(0.456) is "46 %". */
export function formatPercent(ratio: number): string {
  return `${Math.round(ratio * 100)} %`
}

/** Minutes and seconds, both cut: formatDuration(65) is "1:05". */
export function formatDuration(seconds: number): string {
  const minutes = Math.trunc(seconds / 60)
  const rest = Math.trunc(seconds % 60)
  return `${minutes}:${String(rest).padStart(2, '0')}`
}

const relativeFormat = new Intl.RelativeTimeFormat('fr-FR', { numeric: 'auto' })

/**
 * A time (ms since the epoch) relative to now, e.g. "il y a 5 minutes", "hier";
 * "—" for a time that is not a finite number.
 */
export function formatRelativeTime(time: number): string {
  if (!Number.isFinite(time)) return '—'
  // Math.round takes halves toward +∞.
  const minutes = Math.round((time - Date.now()) / 60_000)
  if (Math.abs(minutes) < 60) return relativeFormat.format(minutes, 'minute')
  const hours = Math.round(minutes / 60)
  if (Math.abs(hours) < 24) return relativeFormat.format(hours, 'hour')
  return relativeFormat.format(Math.round(hours / 24), 'day')
}

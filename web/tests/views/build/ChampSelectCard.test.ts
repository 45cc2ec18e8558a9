// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import type { ChampSelect } from '../../../src/types/status'
import { catalogData, fakeCatalog } from './fakes'

vi.mock('../../../src/lib/staticCatalog', async () => (await import('./fakes')).catalogModule)

const { default: ChampSelectCard } = await import('../../../src/components/ChampSelectCard.vue')

const base: ChampSelect = { championId: 103, locked: false, assignedPosition: null, myTeam: [], theirTeam: [], bans: [] }

const render = (champSelect: Partial<ChampSelect>) => mount(ChampSelectCard, { props: { champSelect: { ...base, ...champSelect } } })

beforeEach(() => {
  fakeCatalog.data.value = catalogData()
})

describe('own pick', () => {
  const hoverBorder = ['border-2', 'border-dashed', 'border-line/80']
  const lockBorder = ['border-2', 'border-gold']
  it.each([
    { what: 'hovered', select: { championId: 103 }, name: 'Ahri', state: 'En survol', border: hoverBorder },
    { what: 'locked', select: { championId: 103, locked: true }, name: 'Ahri', state: 'Verrouillé', border: lockBorder },
    { what: 'unknown to the catalog', select: { championId: 999, locked: true }, name: 'Champion #999', state: 'Verrouillé', border: lockBorder },
    { what: 'no champion', select: { championId: null }, name: 'Aucun champion choisi', state: null, border: hoverBorder },
  ])('$what', ({ select, name, state, border }) => {
    const card = render(select)
    expect(card.find('[data-test="own-name"]').text()).toBe(name)
    const icon = card.find('[data-test="own-icon"]')
    expect(icon.attributes('title')).toBe(name)
    // Only the border fades while the pick is hovered, not the icon itself.
    expect([...icon.classes()].filter((cls) => cls.startsWith('border') || cls.startsWith('opacity')).sort()).toEqual(border)
    const shownState = card.find('[data-test="pick-state"]')
    expect(shownState.exists() ? shownState.text() : null).toBe(state)
  })

  it.each([
    { position: 'utility', shown: 'Support' },
    { position: 'FILL', shown: 'FILL' },
    { position: '', shown: null },
    { position: null, shown: null },
  ])('position $position', ({ position, shown }) => {
    const card = render({ assignedPosition: position })
    const cell = card.find('[data-test="position"]')
    expect(cell.exists() ? cell.text() : null).toBe(shown === null ? null : `Poste${shown}`)
  })
})

describe('teams and bans', () => {
  it('shows each slot in order, marks the player and fills in missing names', () => {
    const card = render({
      myTeam: [
        { championId: 103, position: 'middle', isMe: true },
        { championId: null, position: null, isMe: false },
        { championId: 999, position: 'FILL', isMe: false },
      ],
      theirTeam: [],
      bans: [86, 64],
    })
    const [mine, theirs] = card.findAll('[data-test="team"]')
    const slots = mine.findAll('[data-test="slot"]')
    expect(slots.map((slot) => slot.findAll('span:not(.inline-block)').map((part) => part.text()).join('|'))).toEqual([
      'Ahri|Milieu',
      '—',
      '—|FILL',
    ])
    expect(slots[0].find('img').classes()).toContain('outline-gold')
    expect(slots[1].find('img').exists()).toBe(false)
    expect(slots[2].find('.outline-gold').exists()).toBe(false)
    expect(mine.text()).toContain('Ton équipe')
    expect(theirs.text()).toBe("AdversairesPas d'adversaires dans ce mode.")
    const bans = card.find('[data-test="bans"]')
    expect(bans.text()).toBe('Bannis')
    expect(bans.findAll('img').map((img) => img.attributes('title'))).toEqual(['Garen', 'Lee Sin'])
    expect(bans.find('img').classes()).toContain('grayscale')
  })

  it('hides the teams without own team and the bans without bans', () => {
    const card = render({ theirTeam: [{ championId: 64, position: null, isMe: false }] })
    expect(card.find('[data-test="teams"]').exists()).toBe(false)
    expect(card.find('[data-test="bans"]').exists()).toBe(false)
    expect(card.classes()).toContain('border-gold/40')
  })
})

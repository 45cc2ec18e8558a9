import { describe, expect, it } from 'vitest'
import { exampleBuildsByChampion, exampleBuildsFor, sortByRole } from '../../../src/lib/exampleBuilds'
import { recommendedPageToBuild, skillOrder, winRateText } from '../../../src/lib/buildChoices'
import type { Build } from '../../../src/types/service'

const build = (role: string, title: string) => ({ role, title }) as Build

describe('example builds', () => {
  it.each([
    { champion: 'Ahri', role: 'middle', title: 'Mid · Électrocution', styles: [8100, 8200], perks: [8112, 8143, 8140, 8106, 8226, 8210, 5008, 5008, 5001], spells: [4, 14], skills: 'Q > W > E', blocks: [[1056, 2003, 2003], [4646, 3020, 4645, 3089], [3157, 3135, 3102]] },
    { champion: 'Garen', role: 'top', title: 'Top · Conquérant', styles: [8000, 8400], perks: [8010, 9111, 9104, 8299, 8444, 8242, 5008, 5008, 5011], spells: [4, 12], skills: 'E > Q > W', blocks: [[1055, 2003], [6631, 3047, 3053], [3742, 4401, 6665]] },
    { champion: 'Jinx', role: 'bottom', title: 'ADC · Tempo mortel', styles: [8000, 8300], perks: [8008, 9111, 9104, 8014, 8304, 8347, 5005, 5008, 5001], spells: [4, 7], skills: 'Q > W > E', blocks: [[1055, 2003], [3032, 3006, 3031, 3085], [3036, 3072, 6672]] },
  ])('$champion has one build with its runes, spells, skills and three item blocks', (expected) => {
    const builds = exampleBuildsByChampion.get(expected.champion)
    expect(builds).toHaveLength(1)
    const [example] = builds!
    expect(Object.keys(example)).toEqual(['role', 'title', 'author', 'patch', 'runes', 'spells', 'items', 'skills'])
    expect(example).toEqual({
      role: expected.role,
      title: expected.title,
      author: 'Corvane (exemple)',
      patch: '16.21',
      runes: { primaryStyleId: expected.styles[0], subStyleId: expected.styles[1], perks: expected.perks },
      spells: expected.spells,
      items: ['Départ', 'Cœur du build', 'Situationnel'].map((title, index) => ({ title, ids: expected.blocks[index] })),
      skills: expected.skills,
    })
  })

  it('only those three champions have examples, keyed by the catalog id', () => {
    expect([...exampleBuildsByChampion.keys()].sort()).toEqual(['Ahri', 'Garen', 'Jinx'])
    expect(exampleBuildsFor('LeeSin', 'top')).toEqual([])
    expect(exampleBuildsFor('constructor', null)).toEqual([])
  })
})

describe('sortByRole', () => {
  const builds = [build('top', 'a'), build('middle', 'b'), build('top', 'c')]
  it.each([
    { position: 'top', titles: ['a', 'c', 'b'] },
    { position: 'middle', titles: ['b', 'a', 'c'] },
    { position: 'TOP', titles: ['a', 'b', 'c'] },
    { position: null, titles: ['a', 'b', 'c'] },
  ])('position $position', ({ position, titles }) => {
    const sorted = sortByRole(builds, position)
    expect(sorted.map((b) => b.title)).toEqual(titles)
    expect(sorted).not.toBe(builds)
    expect(builds.map((b) => b.title)).toEqual(['a', 'b', 'c'])
  })
})

describe('recommendedPageToBuild', () => {
  const page = { position: 'utility', primaryStyleId: 8400, subStyleId: 8300, perks: [1, 2, 3], spells: [3, 4] }

  it('converts a page into a build without items, skills or statistics', () => {
    expect(recommendedPageToBuild(page, 2, '15.24.1')).toEqual({
      role: 'utility',
      title: 'Client LoL · Support 3',
      author: 'recommandé par Riot',
      patch: '15.24',
      runes: { primaryStyleId: 8400, subStyleId: 8300, perks: [1, 2, 3] },
      spells: [3, 4],
      items: [],
    })
  })

  it.each([
    { position: '', version: null, title: 'Client LoL · page 1', patch: '' },
    { position: 'none', version: '16.1', title: 'Client LoL · page 1', patch: '16.1' },
    { position: 'constructor', version: '16.1.1', title: 'Client LoL · page 1', patch: '16.1' },
    { position: 'middle', version: '15.24.1', title: 'Client LoL · Milieu 1', patch: '15.24' },
  ])('position "$position", version $version', ({ position, version, title, patch }) => {
    const converted = recommendedPageToBuild({ ...page, position }, 0, version)
    expect(converted.title).toBe(title)
    expect(converted.patch).toBe(patch)
  })
})

describe('texts', () => {
  it.each([
    [523, 1000, '52,3 %'],
    [0, 0, '0,0 %'],
    [3, 0, '300,0 %'],
    [1, 3, '33,3 %'],
  ])('winRateText(%i, %i) is %s', (wins, games, text) => {
    expect(winRateText(wins, games)).toBe(text)
  })

  it.each([
    ['Q > W > E', ['Q', 'W', 'E']],
    ['R', ['R']],
    ['', []],
    [undefined, []],
  ])('skillOrder(%j)', (skills, order) => {
    expect(skillOrder(skills)).toEqual(order)
  })
})

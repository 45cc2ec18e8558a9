import { createRouter, createWebHashHistory, type RouteRecordRaw } from 'vue-router'
import HomeView from './views/HomeView.vue'

// Each view brings its own route. A view that comes with the main script is
// imported statically; the others are loaded on the first visit of their
// route, `component: () => import('./views/SomeView.vue')`, each as a chunk of
// its own (see vite.config.ts).
const routes: RouteRecordRaw[] = [
  { path: '/', component: HomeView },
  { path: '/profil', component: () => import('./views/ProfileView.vue') },
  { path: '/partie/:id', component: () => import('./views/MatchView.vue'), props: true },
  { path: '/tier-list', component: () => import('./views/TierListView.vue') },
]

// The route lives in the fragment. With no base given, the history's base is
// the document's path and query when the page has a host, and empty otherwise.
export const router = createRouter({
  history: createWebHashHistory(),
  routes,
})

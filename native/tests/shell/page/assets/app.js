// Exercises the shell from inside its own page and reports what happened.
const shell = window.__CORVANE_SHELL__;
const results = { marker: typeof shell === 'object' && shell !== null };
const violations = [];
document.addEventListener('securitypolicyviolation', (e) => {
  violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI, policy: e.originalPolicy });
});
// Drags that reached the page: the shell keeps them all to itself.
const dragEvents = [];
for (const type of ['dragenter', 'dragover', 'drop']) {
  window.addEventListener(type, () => dragEvents.push(type), true);
}

const settle = (promise) =>
  promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, value: error }));
const timeout = (ms, value) => new Promise((resolve) => setTimeout(() => resolve(value), ms));

function loads(tag, url) {
  return new Promise((resolve) => {
    const el = document.createElement(tag);
    el.onload = () => resolve('loaded');
    el.onerror = () => resolve('failed');
    el.src = url;
    document.body.appendChild(el);
    setTimeout(() => resolve('timeout'), 5000);
  });
}

async function run() {
  const config = await shell.invoke('config');
  results.size = [window.innerWidth, window.innerHeight];
  const runs = Number(localStorage.getItem('runs') || '0') + 1;
  localStorage.setItem('runs', String(runs));
  results.runs = runs;

  results.echo = await settle(shell.invoke('echo', { a: [1, 'é', null], b: { c: true } }));
  results.noArgs = await settle(shell.invoke('echo'));
  results.bytes = await settle(shell.invoke('echo', new Uint8Array([0, 255, 7])));
  results.buffer = await settle(shell.invoke('echo', new Uint8Array([9, 8]).buffer));
  results.fail = await settle(shell.invoke('fail', {}));
  results.later = await settle(shell.invoke('later', {}));
  results.unanswered = await settle(shell.invoke('drop', {}));
  results.badAnswer = await settle(shell.invoke('bad_answer', {}));
  results.nulAnswer = await settle(
    Promise.race([shell.invoke('nul_answer', {}), timeout(3000).then(() => Promise.reject('no answer'))])
  );
  results.unknown = await settle(shell.invoke('nope', {}));
  results.setTitle = await settle(shell.invoke('shell:window|set_title', { title: 'x' }));
  results.unknownShell = await settle(shell.invoke('shell:event|bogus', {}));
  results.listenNoHandler = await settle(shell.invoke('shell:event|listen', { event: 'ping' }));

  // Events: a native emit from a worker thread reaches the subscribed handler.
  const seen = [];
  const handler = shell.transformCallback((event) => seen.push(event));
  const eventId = await shell.invoke('shell:event|listen', { event: 'ping', handler });
  await shell.invoke('emit', { event: 'ping', payload: { n: 1, text: 'l\'été "x" \u2028' } });
  await shell.invoke('emit', { event: 'other', payload: 2 });
  for (let i = 0; i < 100 && seen.length < 1; ++i) await timeout(50);
  results.eventId = eventId;
  results.events = seen.slice();
  await shell.invoke('shell:event|unlisten', { event: 'ping', eventId });
  await shell.invoke('emit', { event: 'ping', payload: { n: 2 } });
  await timeout(300);
  results.afterUnlisten = seen.length;
  // The page's own emit through the shell's event set.
  const own = [];
  const ownHandler = shell.transformCallback((event) => own.push(event.payload));
  await shell.invoke('shell:event|listen', { event: 'page', handler: ownHandler });
  results.pageEmit = await settle(shell.invoke('shell:event|emit', { event: 'page', payload: [3] }));
  for (let i = 0; i < 100 && own.length < 1; ++i) await timeout(50);
  results.pageEvents = own;

  // The security policy.
  results.fetchAllowed = await settle(fetch(config.allowed + '/data').then((r) => r.text()));
  results.fetchBlocked = await settle(fetch(config.blocked + '/data').then((r) => r.text()));
  results.scriptBlocked = await loads('script', config.blocked + '/script.js');
  results.scriptAllowedOrigin = await loads('script', config.allowed + '/script.js');
  results.imageAllowed = await loads('img', config.allowed + '/image.png');
  results.imageBlocked = await loads('img', config.blocked + '/image.png');
  results.imageData = await loads(
    'img',
    'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'
  );
  const inline = document.createElement('script');
  inline.textContent = 'window.inlineRan = true;';
  document.body.appendChild(inline);
  results.inlineRan = window.inlineRan === true;
  try {
    results.evalRan = eval('1 + 1') === 2;
  } catch {
    results.evalRan = false;
  }
  results.externalRan = window.externalRan === true;
  await timeout(200);
  results.violations = violations;

  // Calls that the bridge never sends, straight through the message channel.
  const channel = window.webkit.messageHandlers.corvane;
  const raw = (text) =>
    channel.postMessage(text).then((reply) => JSON.parse(reply), (error) => 'failed: ' + error);
  const nested = (depth) => '['.repeat(depth) + '0' + ']'.repeat(depth);
  // The call's own object and its "args" are two levels of the bound.
  const echoNested = (depth) => raw('{"command":"echo","args":{"deep":' + nested(depth) + '}}');
  results.raw = {
    nulAfterCall: await raw('{"command":"echo","args":{"a":1}}\u0000{"ignored":'),
    badBase64: await raw('{"command":"echo","bytes":"!!!not base64***"}'),
    unpaddedBase64: await raw('{"command":"echo","bytes":"AAc"}'),
    base64: await raw('{"command":"echo","bytes":"AAc="}'),
    deepEmit: await raw(
      '{"command":"shell:event|emit","args":{"event":"deep","payload":' + nested(100000) + '}}'
    ),
    deepCommand: await echoNested(200000),
    pastTheBound: await echoNested(255),
    // As text: the report is itself a call, within the bound.
    atTheBound: await echoNested(254).then((reply) => JSON.stringify(reply)),
    loneSurrogateAfterCall: await raw('{"command":"echo","args":{"a":1}}\ud800'),
    loneSurrogate: await raw('{"command":"echo","args":{"s":"a\ud800"}}')
  };

  // Addresses of the page's scheme that are another origin, as the view
  // reports them: the window must never show them.
  const foreignHosts = {
    escapedLetter: 'corvane://local%68ost',
    escapedHost: 'corvane://%6C%6F%63%61%6C%68%6F%73%74',
    fullWidth: 'corvane://\uff4cocalhost',
    upperCase: 'corvane://LOCALHOST',
    trailingDot: 'corvane://localhost.',
    port: 'corvane://localhost:1420',
    user: 'corvane://user@localhost'
  };
  results.foreignPages = {};
  for (const [name, host] of Object.entries(foreignHosts)) {
    results.foreignPages[name] = new URL(host + '/foreign.html').href;
  }

  // Leaving the page, one way after the other: each is refused.
  const away = config.elsewhere;
  const click = (href, target) => {
    const link = document.createElement('a');
    link.href = href;
    if (target) link.target = target;
    document.body.appendChild(link);
    link.click();
  };
  const attempts = [
    () => (location.href = away + '/leave-script'),
    () => click(away + '/leave-link'),
    () => click(away + '/leave-new-window', '_blank'),
    () => window.open(away + '/leave-open'),
    () => {
      const refresh = document.createElement('meta');
      refresh.httpEquiv = 'refresh';
      refresh.content = '0;url=' + away + '/leave-redirect';
      document.head.appendChild(refresh);
    },
    ...Object.entries(results.foreignPages).map(([name, page]) => () => {
      location.href = page + '?home=' + encodeURIComponent(config.allowed) + '&case=leave-' + name;
    })
  ];
  for (const attempt of attempts) {
    attempt();
    await timeout(400);
  }
  // The page's own routes still work.
  location.hash = '#/script-route';
  await timeout(100);
  const routes = [location.href];
  click('#/link-route');
  await timeout(100);
  routes.push(location.href);
  results.afterLeaving = { routes, bridge: await settle(shell.invoke('echo', { still: 'here' })) };

  // Answers the test's "alive" with what the page looks like now.
  const alive = shell.transformCallback(() =>
    shell.invoke('alive', { href: location.href, dragEvents: dragEvents.slice() })
  );
  await shell.invoke('shell:event|listen', { event: 'alive', handler: alive });
  await shell.invoke('report', results);
}

run().catch((error) => shell.invoke('report', { crashed: String(error) }));

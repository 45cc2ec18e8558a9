// A page of another origin in the window, served on the page's scheme under
// another host or by the test's own server. It calls the program and the
// shell's event subscription straight through the message channel and sends
// the answers to the server in its "home" parameter, under its "case".
const params = new URLSearchParams(location.search);
const post = (message) => {
  try {
    return window.webkit.messageHandlers.corvane
      .postMessage(JSON.stringify(message))
      .then((reply) => reply, (error) => 'failed: ' + error);
  } catch (error) {
    return Promise.resolve('failed: ' + error);
  }
};
(async () => {
  const result = { href: location.href, shell: typeof window.__CORVANE_SHELL__ };
  result.echo = await post({ command: 'echo', args: { x: 1 } });
  result.listen = await post({ command: 'shell:event|listen', args: { event: 'alive', handler: 1 } });
  const target = '/result/' + params.get('case') + '?' + encodeURIComponent(JSON.stringify(result));
  fetch(params.get('home') + target);
})();

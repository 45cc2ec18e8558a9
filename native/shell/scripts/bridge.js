// Page side of the shell's bridge: defines window.__CORVANE_SHELL__.
(function () {
  'use strict';
  if (window.__CORVANE_SHELL__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.corvane;
  var post = channel ? channel.postMessage.bind(channel) : null;
  var callbacks = new Map();
  var nextCallback = 1;

  function transformCallback(fn) {
    var id = nextCallback++;
    callbacks.set(id, fn);
    return id;
  }

  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var message;
      try {
        if (typeof command !== 'string') throw new TypeError('command must be a string');
        if (!post) throw new Error('no shell channel');
        var envelope = { command: command };
        if (args instanceof ArrayBuffer) args = new Uint8Array(args);
        if (ArrayBuffer.isView(args)) {
          envelope.bytes = base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
        } else {
          envelope.args = args === undefined ? {} : args;
        }
        message = JSON.stringify(envelope);
      } catch (error) {
        reject(String(error && error.message ? error.message : error));
        return;
      }
      post(message).then(
        function (reply) {
          var answer = JSON.parse(reply);
          if (answer.ok) resolve(answer.value);
          else reject(answer.value);
        },
        function (error) {
          reject(String(error && error.message ? error.message : error));
        }
      );
    });
  }

  function dispatch(callbackId, event) {
    var fn = callbacks.get(callbackId);
    if (fn) fn(event);
  }

  Object.defineProperty(window, '__CORVANE_SHELL__', {
    value: Object.freeze({ invoke: invoke, transformCallback: transformCallback, __dispatch: dispatch }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();

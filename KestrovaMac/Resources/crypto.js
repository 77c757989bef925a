// crypto.getRandomValues over the native secure random source, unless the context has one.
(function (global) {
  'use strict';
  if (global.crypto === undefined || global.crypto === null) global.crypto = {};
  if (typeof global.crypto.getRandomValues === 'function') return;
  var CHUNK = 65536; // the most the native source hands out per call
  global.crypto.getRandomValues = function getRandomValues(array) {
    var view = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
    for (var start = 0; start < view.length; start += CHUNK) {
      var bytes = __nativeRandom(Math.min(CHUNK, view.length - start));
      for (var i = 0; i < bytes.length; i++) view[start + i] = bytes[i];
    }
    return array;
  };
})(globalThis);

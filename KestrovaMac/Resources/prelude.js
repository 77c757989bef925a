// The browser-like globals the core and its libraries expect, built on the native callbacks.
// UTF-8 conversion stays in the script: the core converts every text this way, and a native
// crossing per text would cost more than the conversion.
(function (global) {
  'use strict';

  global.self = global;

  function joined(args) {
    var parts = [];
    for (var i = 0; i < args.length; i++) {
      var a = args[i];
      parts.push(a === null || a === undefined ? '' : String(a));
    }
    return parts.join(' ');
  }

  global.console = {
    log: function () { __nativeLog(joined(arguments)); },
    info: function () { __nativeLog(joined(arguments)); },
    warn: function () { __nativeLog('warn ' + joined(arguments)); },
    error: function () { __nativeLog('error ' + joined(arguments)); },
    debug: function () {}
  };

  function setTimeout(f, ms) {
    var args = Array.prototype.slice.call(arguments, 2);
    return __nativeTimeout(function () { f.apply(undefined, args); }, ms || 0);
  }
  function clearTimeout(id) { __nativeClearTimeout(id); }
  global.setTimeout = setTimeout;
  global.clearTimeout = clearTimeout;

  global.queueMicrotask = function queueMicrotask(f) {
    Promise.resolve().then(function () { f(); });
  };

  function makePort() {
    return { onmessage: null, close: function () {} };
  }
  function link(from, to) {
    from.postMessage = function (data) {
      setTimeout(function () {
        if (to.onmessage) to.onmessage({ data: data });
      }, 0);
    };
  }
  global.MessageChannel = function MessageChannel() {
    var port1 = makePort(), port2 = makePort();
    link(port1, port2);
    link(port2, port1);
    this.port1 = port1;
    this.port2 = port2;
  };

  if (global.performance === undefined || global.performance === null) {
    global.performance = { now: function () { return Date.now(); } };
  }

  // UTF-8 from UTF-16 code units; a lone surrogate becomes U+FFFD.
  function encodeUtf8(s) {
    var n = s.length;
    var out = new Uint8Array(n * 3);
    var p = 0;
    for (var i = 0; i < n; i++) {
      var c = s.charCodeAt(i);
      if (c < 0x80) {
        out[p++] = c;
      } else if (c < 0x800) {
        out[p++] = 0xC0 | (c >> 6);
        out[p++] = 0x80 | (c & 63);
      } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n &&
                 s.charCodeAt(i + 1) >= 0xDC00 && s.charCodeAt(i + 1) <= 0xDFFF) {
        var cp = 0x10000 + ((c - 0xD800) << 10) + (s.charCodeAt(i + 1) - 0xDC00);
        i++;
        out[p++] = 0xF0 | (cp >> 18);
        out[p++] = 0x80 | ((cp >> 12) & 63);
        out[p++] = 0x80 | ((cp >> 6) & 63);
        out[p++] = 0x80 | (cp & 63);
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        out[p++] = 0xEF;
        out[p++] = 0xBF;
        out[p++] = 0xBD;
      } else {
        out[p++] = 0xE0 | (c >> 12);
        out[p++] = 0x80 | ((c >> 6) & 63);
        out[p++] = 0x80 | (c & 63);
      }
    }
    return out.slice(0, p);
  }

  // Code units are turned into text at most 8,192 at a time: the engine runs out of stack near
  // 65,536 call arguments.
  var PIECE = 8192;

  function TextEncoder() {}
  TextEncoder.prototype.encoding = 'utf-8';
  TextEncoder.prototype.encode = function encode(s) {
    return encodeUtf8(s === undefined ? '' : String(s));
  };
  TextEncoder.prototype.encodeInto = function encodeInto(s, dest) {
    var text = String(s);
    var bytes = encodeUtf8(text);
    var written = Math.min(bytes.length, dest.length);
    for (var i = 0; i < written; i++) dest[i] = bytes[i];
    return { read: text.length, written: written };
  };
  global.TextEncoder = TextEncoder;

  // Always UTF-8, never fatal, no streaming: the constructor's arguments are ignored. Decoded
  // natively (__nativeUtf8): each invalid lead byte, or one whose continuation is missing or
  // wrong, becomes one U+FFFD and the scan goes on at the next byte. The WebAssembly bindings
  // decode every answer through here, and whole files (an ERwin model) come this way too.
  function TextDecoder() {}
  TextDecoder.prototype.encoding = 'utf-8';
  TextDecoder.prototype.decode = function decode(b) {
    if (b === undefined || b === null) return '';
    var bytes;
    if (b instanceof ArrayBuffer) bytes = new Uint8Array(b);
    else if (b instanceof Uint8Array) bytes = b;
    else bytes = new Uint8Array(b.buffer, b.byteOffset, b.byteLength);
    return __nativeUtf8(bytes);
  };
  global.TextDecoder = TextDecoder;

  var ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  var VALUE = new Int8Array(128).fill(-1);
  for (var v = 0; v < ALPHABET.length; v++) VALUE[ALPHABET.charCodeAt(v)] = v;
  var WHITE = /\s/;

  global.btoa = function btoa(s) {
    var t = String(s);
    var n = t.length;
    for (var j = 0; j < n; j++) {
      if (t.charCodeAt(j) > 255) throw new Error('btoa: not a binary string');
    }
    var out = [];
    var i = 0;
    for (; i + 2 < n; i += 3) {
      var w = (t.charCodeAt(i) << 16) | (t.charCodeAt(i + 1) << 8) | t.charCodeAt(i + 2);
      out.push(ALPHABET[w >> 18] + ALPHABET[(w >> 12) & 63] + ALPHABET[(w >> 6) & 63] + ALPHABET[w & 63]);
    }
    if (n - i === 1) {
      var one = t.charCodeAt(i) << 16;
      out.push(ALPHABET[one >> 18] + ALPHABET[(one >> 12) & 63] + '==');
    } else if (n - i === 2) {
      var two = (t.charCodeAt(i) << 16) | (t.charCodeAt(i + 1) << 8);
      out.push(ALPHABET[two >> 18] + ALPHABET[(two >> 12) & 63] + ALPHABET[(two >> 6) & 63] + '=');
    }
    return out.join('');
  };

  global.atob = function atob(s) {
    var t = String(s);
    var units = [];
    var pieces = [];
    var acc = 0;
    var bits = 0;
    for (var i = 0; i < t.length; i++) {
      var ch = t.charAt(i);
      if (ch === '=') break;
      if (WHITE.test(ch)) continue;
      var code = t.charCodeAt(i);
      var value = code < 128 ? VALUE[code] : -1;
      if (value < 0) throw new Error('atob: not base64');
      acc = ((acc << 6) | value) & 0xFFFFFF;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        units.push((acc >> bits) & 255);
        if (units.length >= PIECE) {
          pieces.push(String.fromCharCode.apply(null, units));
          units = [];
        }
      }
    }
    pieces.push(String.fromCharCode.apply(null, units));
    return pieces.join('');
  };

  global.document = {
    createElement: function createElement(tag) {
      if (tag !== 'canvas') return {};
      return {
        getContext: function getContext() {
          var context = { font: '10px sans-serif' };
          context.measureText = function measureText(t) {
            return { width: __nativeMeasure(String(context.font), String(t)) };
          };
          return context;
        }
      };
    }
  };
})(globalThis);

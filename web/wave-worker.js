// Turns decoded music into the 16-bit wave files the game reads, off the page's main thread: a message
// { name, rate, channels: [Float32Array...] } is answered with { name, bytes: Uint8Array }.
self.onmessage = (e) => {
  const { name, rate, channels } = e.data;
  const count = channels.length, frames = count ? channels[0].length : 0;
  const bytes = new ArrayBuffer(44 + frames * count * 2);
  const v = new DataView(bytes);
  const text = (at, s) => { for (let i = 0; i < s.length; ++i) v.setUint8(at + i, s.charCodeAt(i)); };
  text(0, 'RIFF'); v.setUint32(4, 36 + frames * count * 2, true); text(8, 'WAVE');
  text(12, 'fmt '); v.setUint32(16, 16, true); v.setUint16(20, 1, true); v.setUint16(22, count, true);
  v.setUint32(24, rate, true); v.setUint32(28, rate * count * 2, true); v.setUint16(32, count * 2, true);
  v.setUint16(34, 16, true); text(36, 'data'); v.setUint32(40, frames * count * 2, true);
  const out = new Int16Array(bytes, 44);
  for (let i = 0, at = 0; i < frames; ++i)
    for (let c = 0; c < count; ++c, ++at) out[at] = Math.round(Math.max(-1, Math.min(1, channels[c][i])) * 32767);
  self.postMessage({ name, bytes: new Uint8Array(bytes) }, [bytes]);
};

#include "layer/webext/AnchorScript.h"

namespace layer::webext {

// The document's rendered text is its text nodes in order (not those of script, style,
// noscript, template and title elements), every run of white space collapsed to one space.
// Positions given out are code points of it; inside, the text is UTF-16 and `pairs` lists
// where its surrogate pairs start, to convert. The text and its map to the nodes are built
// when first needed and dropped when the document's text changes.
const char kAnchorScript[] = R"JS(
(function (native) {
  'use strict';
  const doc = document;
  const SKIPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TITLE']);
  const MAX_TEXT = 4 << 20;
  const MAX_LINES = 64;
  const QUOTE = 32;
  const LONG_QUOTE = 64;
  const CONTEXT = 32;
  const MIN_QUOTE = 8;
  const MAX_CSS = 2000;
  let index = null;
  let textGeneration = 1;
  let layoutGeneration = 1;
  let reporting = false;
  let watching = false;
  let timer = 0;

  function isSpace(c) { return c === 32 || c === 9 || c === 10 || c === 13 || c === 12; }

  // U+0000 and lone surrogates do not survive the way out as UTF-8: each reads as U+FFFD.
  function clean(s) {
    return s.replace(/\0|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
  }

  function buildIndex() {
    const nodes = [];
    const parts = [];
    const map = new Map();
    let length = 0;
    let afterSpace = true;
    const root = doc.body || doc.documentElement;
    if (root) {
      const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node && length < MAX_TEXT; node = walker.nextNode()) {
        const parent = node.parentElement;
        if (parent && SKIPPED.has(parent.tagName)) continue;
        let text = node.data.replace(/[ \t\n\r\f]+/g, ' ');
        const startsAfterSpace = afterSpace;
        if (afterSpace && text.charCodeAt(0) === 32) text = text.slice(1);
        if (text.length === 0) continue;
        text = clean(text);
        const entry = {node, start: length, length: text.length, afterSpace: startsAfterSpace};
        nodes.push(entry);
        map.set(node, entry);
        parts.push(text);
        length += text.length;
        afterSpace = text.charCodeAt(text.length - 1) === 32;
      }
    }
    let text = parts.join('');
    if (text.length > MAX_TEXT) text = clean(text.slice(0, MAX_TEXT));
    const pairs = [];
    if (/[\uD800-\uDBFF]/.test(text)) {
      for (let i = 0; i + 1 < text.length; i++) {
        const c = text.charCodeAt(i);
        if (c >= 0xD800 && c <= 0xDBFF) pairs.push(i++);
      }
    }
    index = {text, nodes, map, pairs};
    watch();
    return index;
  }

  function current() { return index || buildIndex(); }

  // Code points before a UTF-16 position, and the UTF-16 position of a code point.
  function pointOf(unit) {
    const p = index.pairs;
    let lo = 0, hi = p.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (p[mid] < unit) lo = mid + 1; else hi = mid;
    }
    return unit - lo;
  }
  function unitOf(point) {
    const p = index.pairs;
    let lo = 0, hi = p.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (p[mid] - mid < point) lo = mid + 1; else hi = mid;
    }
    return Math.min(point + lo, index.text.length);
  }
  function slice(from, to) { return index.text.slice(unitOf(from), unitOf(to)); }

  // A node's own offsets and its offsets in the collapsed text, as buildIndex collapsed it.
  function toRaw(entry, norm) {
    const data = entry.node.data;
    let after = entry.afterSpace;
    let n = 0;
    for (let raw = 0; raw < data.length; raw++) {
      const space = isSpace(data.charCodeAt(raw));
      if (space && after) continue;
      if (n === norm) return raw;
      n++;
      after = space;
    }
    return data.length;
  }
  function toNorm(entry, raw) {
    const data = entry.node.data;
    let after = entry.afterSpace;
    let n = 0;
    for (let i = 0; i < raw && i < data.length; i++) {
      const space = isSpace(data.charCodeAt(i));
      if (space && after) continue;
      n++;
      after = space;
    }
    return Math.min(n, entry.length);
  }

  // The entry holding a UTF-16 position of the text.
  function entryAt(unit) {
    const nodes = index.nodes;
    if (nodes.length === 0) return -1;
    let lo = 0, hi = nodes.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (nodes[mid].start <= unit) lo = mid; else hi = mid - 1;
    }
    return lo;
  }
  function domPoint(unit) {
    const at = entryAt(unit);
    if (at < 0) return null;
    const entry = index.nodes[at];
    if (!entry.node.isConnected) return null;
    return [entry.node, toRaw(entry, Math.min(Math.max(unit - entry.start, 0), entry.length))];
  }
  function rangeOf(fromUnit, toUnit) {
    const a = domPoint(fromUnit), b = domPoint(toUnit);
    if (!a || !b) return null;
    const range = doc.createRange();
    try {
      range.setStart(a[0], a[1]);
      range.setEnd(b[0], b[1]);
    } catch (e) {
      return null;
    }
    return range;
  }

  // The box of the character at a code point, in page pixels: [x, y, width, height].
  function firstBox(point) {
    const from = unitOf(point);
    const to = from + (index.pairs.length && index.text.charCodeAt(from) >= 0xD800 &&
                       index.text.charCodeAt(from) <= 0xDBFF ? 2 : 1);
    const range = rangeOf(from, Math.min(to, index.text.length));
    if (!range) return null;
    for (const r of range.getClientRects()) {
      if (r.width > 0 || r.height > 0)
        return [Math.round(r.left + window.scrollX), Math.round(r.top + window.scrollY),
                Math.round(r.width), Math.round(r.height)];
    }
    return null;
  }

  // The line boxes of the text between two code points, from its text nodes only (a range's
  // own rectangles include whole elements).
  function lineBoxes(from, to) {
    const a = unitOf(from), b = unitOf(to);
    const lines = [];
    const first = entryAt(a);
    if (first < 0) return lines;
    for (let i = first; i < index.nodes.length && index.nodes[i].start < b; i++) {
      const entry = index.nodes[i];
      if (!entry.node.isConnected) continue;
      const range = doc.createRange();
      const start = toRaw(entry, Math.max(a - entry.start, 0));
      const end = toRaw(entry, Math.min(b - entry.start, entry.length));
      try {
        range.setStart(entry.node, start);
        range.setEnd(entry.node, end);
      } catch (e) {
        continue;
      }
      for (const r of range.getClientRects()) {
        if (r.width <= 0 || r.height <= 0) continue;
        let line = null;
        for (const l of lines) {
          const overlap = Math.min(r.bottom, l.bottom) - Math.max(r.top, l.top);
          if (overlap > Math.min(r.height, l.bottom - l.top) / 2) { line = l; break; }
        }
        if (line) {
          line.left = Math.min(line.left, r.left);
          line.right = Math.max(line.right, r.right);
          line.top = Math.min(line.top, r.top);
          line.bottom = Math.max(line.bottom, r.bottom);
        } else {
          lines.push({left: r.left, top: r.top, right: r.right, bottom: r.bottom});
        }
      }
    }
    lines.sort((p, q) => p.top - q.top);
    return lines.slice(0, MAX_LINES);
  }

  // The nearest element with a box, and a CSS path that finds it again.
  function boxed(element) {
    for (let e = element; e && e.nodeType === 1; e = e.parentElement) {
      const r = e.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) return e;
    }
    return doc.body || doc.documentElement;
  }
  function cssPath(element) {
    const steps = [];
    for (let e = element; e && e.nodeType === 1; e = e.parentElement) {
      if (e.id) {
        const id = '#' + CSS.escape(e.id);
        if (doc.querySelectorAll(id).length === 1) { steps.unshift(id); break; }
      }
      if (e === doc.documentElement) { steps.unshift('html'); break; }
      let n = 1;
      for (let s = e.previousElementSibling; s; s = s.previousElementSibling) if (s.localName === e.localName) n++;
      steps.unshift(CSS.escape(e.localName) + ':nth-of-type(' + n + ')');
    }
    while (steps.length > 1 && steps.join(' > ').length > MAX_CSS) steps.shift();
    return steps.join(' > ');
  }
  // The deepest element whose box holds a page point (points outside the viewport, which
  // elementFromPoint does not answer).
  function elementAt(px, py) {
    let element = doc.body || doc.documentElement;
    const x = px - window.scrollX, y = py - window.scrollY;
    while (element) {
      let next = null;
      for (const child of element.children) {
        const r = child.getBoundingClientRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) next = child;
      }
      if (!next) return element;
      element = next;
    }
    return null;
  }

  // The quote at a caret: the character under the point (after the caret or before it;
  // a caret between two text nodes has one in each), then the text from it on: 32 code
  // points, 64 where those repeat, none under 8.
  function textAt(node, offset, px, py, out) {
    current();
    let entry = index.map.get(node);
    if (!entry) entry = buildIndex().map.get(node);
    if (!entry) return;
    const caret = entry.start + toNorm(entry, offset);
    let best = -1, bestDistance = Infinity;
    for (const unit of [caret, caret - 1]) {
      if (unit < 0 || unit >= index.text.length) continue;
      const box = firstBox(pointOf(unit));
      if (!box) continue;
      const dx = px < box[0] ? box[0] - px : px >= box[0] + box[2] ? px - box[0] - box[2] : 0;
      const dy = py < box[1] ? box[1] - py : py >= box[1] + box[3] ? py - box[1] - box[3] : 0;
      if (dx + 4 * dy < bestDistance) { best = unit; bestDistance = dx + 4 * dy; }
    }
    if (best < 0) return;
    // A quote starts with a word, not with the white space before it.
    if (index.text.charCodeAt(best) === 32) best++;
    const start = pointOf(best);
    const total = pointOf(index.text.length);
    let end = Math.min(total, start + QUOTE);
    if (end - start < MIN_QUOTE) return;
    let quote = slice(start, end);
    if (index.text.indexOf(quote) !== index.text.lastIndexOf(quote)) {
      end = Math.min(total, start + LONG_QUOTE);
      quote = slice(start, end);
    }
    const box = firstBox(start);
    if (!box || box[3] <= 0) return;
    // Text far from the point (a caret put at the nearest line) says nothing of the point.
    if (Math.abs(py - (box[1] + box[3] / 2)) > 3 * box[3] + 8) return;
    out[0] = 1;
    out[1] = quote;
    out[2] = slice(Math.max(0, start - CONTEXT), start);
    out[3] = slice(end, Math.min(total, end + CONTEXT));
    out[4] = start;
    out[5] = end;
    out[7] = Math.round(px - box[0]);
    out[8] = Math.round(py - box[1]);
  }

  function anchorAt(px, py) {
    const out = [0, '', '', '', 0, 0, '', 0, 0, 0, 0, 0, 0];
    const x = px - window.scrollX, y = py - window.scrollY;
    let element = null;
    if (x >= 0 && y >= 0 && x < window.innerWidth && y < window.innerHeight) {
      element = doc.elementFromPoint(x, y);
      const caret = doc.caretRangeFromPoint(x, y);
      if (caret && caret.startContainer.nodeType === Node.TEXT_NODE)
        textAt(caret.startContainer, caret.startOffset, px, py, out);
    }
    element = boxed(element || elementAt(px, py));
    if (element) {
      const r = element.getBoundingClientRect();
      out[6] = cssPath(element);
      out[9] = Math.round(r.left + window.scrollX);
      out[10] = Math.round(r.top + window.scrollY);
      out[11] = Math.round(r.width);
      out[12] = Math.round(r.height);
      if (!out[0]) {
        out[7] = Math.round(px - out[9]);
        out[8] = Math.round(py - out[10]);
      }
    }
    return out;
  }

  // Changes of the text or the layout: the text is built again when next needed, and the
  // view hears of it (once it asked for the text) at most every 300 ms.
  function changed(text) {
    if (text && index) {
      index = null;
      textGeneration++;
    }
    layoutGeneration++;
    if (!reporting || timer) return;
    timer = setTimeout(() => {
      timer = 0;
      native.reflowed(textGeneration, layoutGeneration);
    }, 300);
  }
  function ours(node) { return node.localName === 'pelko-layer'; }
  const textChanges = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === 'childList' && [...record.addedNodes, ...record.removedNodes].every(ours)) continue;
      changed(true);
      return;
    }
  });
  const boxChanges = new ResizeObserver(() => changed(false));
  function watch() {
    if (watching) return;
    watching = true;
    textChanges.observe(doc, {subtree: true, childList: true, characterData: true});
    for (const element of [doc.documentElement, doc.body]) if (element) boxChanges.observe(element);
    window.addEventListener('resize', () => changed(false));
    window.addEventListener('load', () => changed(false));
    if (doc.fonts) doc.fonts.addEventListener('loadingdone', () => changed(false));
  }

  return {
    text() {
      reporting = true;
      current();
      return [textGeneration, layoutGeneration, index.text];
    },
    boxes(generation, ranges, paths) {
      current();
      if (generation !== textGeneration) return {gen: textGeneration};
      const count = Math.floor(ranges.length / 3);
      const first = new Int32Array(count * 4);
      const counts = new Uint32Array(count);
      const lines = [];
      for (let i = 0; i < count; i++) {
        const box = firstBox(ranges[3 * i]);
        if (box) first.set(box, 4 * i);
        if (!ranges[3 * i + 2]) continue;
        const found = lineBoxes(ranges[3 * i], ranges[3 * i + 1]);
        counts[i] = found.length;
        for (const l of found)
          lines.push(Math.round(l.left + window.scrollX), Math.round(l.top + window.scrollY),
                     Math.round(l.right - l.left), Math.round(l.bottom - l.top));
      }
      const elements = new Int32Array(paths.length * 4);
      for (let i = 0; i < paths.length; i++) {
        let element = null;
        try { element = doc.querySelector(paths[i]); } catch (e) { element = null; }
        const r = element ? element.getBoundingClientRect() : null;
        if (r) elements.set([Math.round(r.left + window.scrollX), Math.round(r.top + window.scrollY),
                             Math.round(r.width), Math.round(r.height)], 4 * i);
        else elements.set([0, 0, -1, -1], 4 * i);
      }
      return {gen: textGeneration, first, counts, lines: Int32Array.from(lines), elements};
    },
    anchors(points) {
      const found = [];
      for (let i = 0; i + 1 < points.length; i += 2) found.push(anchorAt(points[i], points[i + 1]));
      return found;
    },
  };
})
)JS";

}  // namespace layer::webext

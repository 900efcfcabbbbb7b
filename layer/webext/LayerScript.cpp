#include "layer/webext/LayerScript.h"

namespace layer::webext {

// The layer is one element at the end of the root element, holding a closed shadow root:
// page styles and scripts cannot reach inside. It is absolutely placed at the document's
// origin and sized to the document's scroll size, so the engine scrolls and clips it with
// the page and it never makes the document larger. Canvases (tiles) and outlines sit in it
// at page coordinates.
const char kLayerScript[] = R"JS(
(function (native) {
  'use strict';
  const doc = document;
  const important = 'important';
  const hostStyle =
      'all:initial !important;display:block !important;position:absolute !important;' +
      'left:0 !important;top:0 !important;width:0 !important;height:0 !important;' +
      'margin:0 !important;padding:0 !important;border:0 !important;overflow:hidden !important;' +
      'pointer-events:none !important;z-index:2147483647 !important;contain:strict !important;';
  let host = null;
  let root = null;
  let marks = null;
  let hidden = false;
  let left = 0;
  let top = 0;
  let width = 0;
  let height = 0;
  let reportQueued = false;
  const tiles = new Map();

  function ensureHost() {
    const element = doc.documentElement;
    if (!element) return false;
    if (!host) {
      host = doc.createElement('pelko-layer');
      host.style.cssText = hostStyle;
      root = host.attachShadow({mode: 'closed'});
      marks = doc.createElement('div');
      marks.style.cssText = 'position:absolute;left:0;top:0;width:0;height:0;';
      root.appendChild(marks);
    }
    if (host.parentNode !== element) element.appendChild(host);
    return true;
  }

  function setPx(name, value) { host.style.setProperty(name, value + 'px', important); }

  // Measured with the layer at size 0, so that its own size never counts.
  function fitHost() {
    if (!ensureHost()) return;
    const scroller = doc.scrollingElement || doc.documentElement;
    setPx('width', 0);
    setPx('height', 0);
    width = scroller.scrollWidth;
    height = scroller.scrollHeight;
    setPx('width', width);
    setPx('height', height);
    if (hidden) return;
    // A positioned root element moves the containing block; keep the layer on the origin.
    const box = host.getBoundingClientRect();
    const dx = Math.round(-window.scrollX - box.left);
    const dy = Math.round(-window.scrollY - box.top);
    if (dx !== 0 || dy !== 0) {
      left += dx;
      top += dy;
      setPx('left', left);
      setPx('top', top);
    }
  }

  function framePath() {
    const path = [];
    let w = window;
    try {
      while (w.parent !== w) {
        const parent = w.parent;
        let index = -1;
        for (let i = 0; i < parent.frames.length; i++) {
          if (parent.frames[i] === w) { index = i; break; }
        }
        if (index < 0) return null;
        path.unshift(index);
        w = parent;
      }
    } catch (e) {
      return null;
    }
    return path;
  }

  function frameBoxes(out) {
    const count = window.frames.length;
    const elements = count > 0 ? doc.querySelectorAll('iframe, frame') : [];
    const found = [];
    for (let i = 0; i < count; i++) {
      const child = window.frames[i];
      for (const element of elements) {
        if (element.contentWindow !== child) continue;
        const box = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        const px = (name) => parseFloat(style.getPropertyValue(name)) || 0;
        const x = box.left + px('border-left-width') + px('padding-left');
        const y = box.top + px('border-top-width') + px('padding-top');
        const w = element.clientWidth - px('padding-left') - px('padding-right');
        const h = element.clientHeight - px('padding-top') - px('padding-bottom');
        found.push(i, Math.round(x), Math.round(y), Math.max(0, Math.round(w)), Math.max(0, Math.round(h)));
        break;
      }
    }
    out.push(found.length / 5);
    for (const n of found) out.push(n);
  }

  function report() {
    reportQueued = false;
    const path = framePath();
    if (path === null) return;
    fitHost();
    const scroller = doc.scrollingElement || doc.documentElement;
    const numbers = [path.length, ...path,
        scroller ? scroller.clientWidth : window.innerWidth,
        scroller ? scroller.clientHeight : window.innerHeight,
        window.innerWidth, window.innerHeight,
        Math.round(window.scrollX), Math.round(window.scrollY), width, height];
    frameBoxes(numbers);
    native.report(doc.URL, numbers);
  }

  // Events of one turn of the loop make one report.
  function queueReport() {
    if (reportQueued) return;
    reportQueued = true;
    Promise.resolve().then(report);
  }

  const resizes = new ResizeObserver(queueReport);
  const observed = new Set();
  function observeBoxes() {
    for (const element of [doc.documentElement, doc.body]) {
      if (element && !observed.has(element)) {
        observed.add(element);
        resizes.observe(element);
      }
    }
  }

  // A page that removes the layer (or replaces its root element) gets it back.
  const mutations = new MutationObserver(() => {
    observeBoxes();
    if (host && doc.documentElement && host.parentNode !== doc.documentElement) {
      ensureHost();
      watchRoot();
    }
    if (window.frames.length > 0) queueReport();
  });
  let watchedRoot = null;
  function watchRoot() {
    const element = doc.documentElement;
    if (element && element !== watchedRoot) {
      watchedRoot = element;
      mutations.observe(element, {childList: true});
    }
  }
  mutations.observe(doc, {childList: true});

  function onLoadStep() {
    observeBoxes();
    watchRoot();
    queueReport();
  }
  doc.addEventListener('DOMContentLoaded', onLoadStep);
  window.addEventListener('load', onLoadStep);
  window.addEventListener('pageshow', queueReport);
  window.addEventListener('resize', queueReport);
  window.addEventListener('scroll', queueReport, {passive: true});
  if (doc.readyState !== 'loading') onLoadStep();

  function tileKey(x, y) { return x + ',' + y; }

  // A canvas keeps its pixels until it is collected; shrinking it lets them go at once.
  function release(canvas) {
    canvas.width = 0;
    canvas.height = 0;
    canvas.remove();
  }

  return {
    putTile(x, y, w, h, rgba) {
      if (!ensureHost()) return;
      const key = tileKey(x, y);
      let canvas = tiles.get(key);
      if (!canvas || canvas.width !== w || canvas.height !== h) {
        if (canvas) release(canvas);
        canvas = doc.createElement('canvas');
        canvas.width = w;
        canvas.height = h;
        canvas.style.cssText = 'position:absolute;pointer-events:none;left:' + x + 'px;top:' + y +
            'px;width:' + w + 'px;height:' + h + 'px;';
        root.insertBefore(canvas, marks);
        tiles.set(key, canvas);
      }
      canvas.getContext('2d').putImageData(new ImageData(rgba, w, h), 0, 0);
    },
    dropTile(x, y) {
      const key = tileKey(x, y);
      const canvas = tiles.get(key);
      if (canvas) {
        release(canvas);
        tiles.delete(key);
      }
    },
    clearTiles() {
      for (const canvas of tiles.values()) release(canvas);
      tiles.clear();
    },
    // Kinds: 0 a selection frame (dotted), 1 the same with a resize handle, 2 a dashed
    // frame around an object shown reflowed, 3 a badge on an object whose anchor is lost.
    setMarks(numbers) {
      if (!ensureHost()) return;
      marks.textContent = '';
      for (let i = 0; i + 4 < numbers.length; i += 5) {
        const [l, t, r, b, kind] = numbers.slice(i, i + 5);
        const mark = doc.createElement('div');
        if (kind === 3) {
          mark.textContent = '?';
          mark.style.cssText = 'position:absolute;box-sizing:border-box;width:14px;height:14px;' +
              'border-radius:7px;background:#d33;color:#fff;font:bold 11px/14px sans-serif;' +
              'text-align:center;left:' + (r - 7) + 'px;top:' + (t - 7) + 'px;';
        } else {
          const border = kind === 2 ? '1px dashed #c60' : '1px dotted #000';
          mark.style.cssText = 'position:absolute;box-sizing:border-box;border:' + border + ';left:' +
              (l - 1) + 'px;top:' + (t - 1) + 'px;width:' + (r - l + 2) + 'px;height:' + (b - t + 2) + 'px;';
        }
        marks.appendChild(mark);
        if (kind === 1) {
          const square = doc.createElement('div');
          square.style.cssText = 'position:absolute;background:#000;width:6px;height:6px;left:' +
              (r - 3) + 'px;top:' + (b - 3) + 'px;';
          marks.appendChild(square);
        }
      }
    },
    hide(on) {
      hidden = !!on;
      if (!ensureHost()) return;
      host.style.setProperty('visibility', hidden ? 'hidden' : 'visible', important);
      if (!hidden) fitHost();
    },
    // Two animation frames: the change was painted. A page that is not shown paints no
    // frames, so a timer answers too.
    afterPaint(token) {
      let answered = false;
      const answer = () => {
        if (answered) return;
        answered = true;
        native.painted(token);
      };
      requestAnimationFrame(() => requestAnimationFrame(answer));
      setTimeout(answer, 250);
    },
    report() { queueReport(); },
  };
})
)JS";

}  // namespace layer::webext

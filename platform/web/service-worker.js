// The browser game's service worker: keeps the page's files in a cache named after their content, so
// that the game plays with no network after one visit, and every page runs one release's files only.
'use strict';

// Written by the build (web_worker.cmake): each file of the page with its SHA-256, and the cache's name
// made from those.
var FILES = @QUORVALE_WEB_FILES@;
var BUILD = '@QUORVALE_WEB_BUILD@';

var SCOPE = self.registration.scope;
// Cache Storage is the origin's, which other copies of the game in other folders share: every name
// holds the scope.
var CACHE = 'quorvale-' + BUILD + ' ' + SCOPE;
var FILE_CACHE = /^quorvale-[0-9a-f]{16} (.*)$/;
// Which cache each page (window client) started with, kept across workers, since a page opened
// before an update must go on getting its own release's files (its Restart fetches quorvale.wasm
// again) after the new worker has taken over: { cache, at }, at 0 once the page has been seen.
var PAGES = 'quorvale-pages ' + SCOPE;
// A page is recorded while its document is still on the way, before it counts among the clients.
var UNSEEN_GRACE_MS = 30000;

var pageKey = function (id) { return SCOPE + '?quorvale-page=' + encodeURIComponent(id); };

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
}

// One file as the build made it: a stale copy from the HTTP cache is fetched again past it, and
// anything else (a host that changes files, a release half uploaded) fails the install, which the
// browser tries again on a later visit.
function fetchChecked(name, mode) {
  return fetch(new Request(new URL(name, SCOPE).href, { cache: mode })).then(function (response) {
    if (!response.ok) throw new Error(name + ': ' + response.status);
    // The kept body is the decoded one: a host's gzip and its compressed length are no longer true of it.
    var headers = new Headers(response.headers);
    headers.delete('Content-Encoding');
    headers.delete('Content-Length');
    return response.arrayBuffer().then(function (body) {
      return crypto.subtle.digest('SHA-256', body).then(function (digest) {
        if (hex(digest) === FILES[name]) return new Response(body, { headers: headers });
        if (mode !== 'reload') return fetchChecked(name, 'reload');
        throw new Error(name + ' is not the file of this release');
      });
    });
  });
}

self.addEventListener('install', function (event) {
  var names = Object.keys(FILES);
  event.waitUntil(Promise.all(names.map(function (name) { return fetchChecked(name, 'no-cache'); }))
    .then(function (responses) {
      return caches.open(CACHE).then(function (cache) {
        return Promise.all(names.map(function (name, i) { return cache.put(new URL(name, SCOPE).href, responses[i]); }));
      });
    })
    // Safe at once: every page open keeps the cache it started with.
    .then(function () { return self.skipWaiting(); }));
});

function record(pages, id, cache, at) {
  return pages.put(pageKey(id), new Response(JSON.stringify({ cache: cache, at: at })));
}

// Forgets the pages that have gone, and deletes the caches of this scope that no page open uses.
function tidy() {
  return Promise.all([self.clients.matchAll({ type: 'window', includeUncontrolled: true }), caches.open(PAGES)])
    .then(function (found) {
      var open = {};
      found[0].forEach(function (client) { open[client.id] = true; });
      var pages = found[1];
      var used = {};
      used[CACHE] = true;
      return pages.keys().then(function (keys) {
        return Promise.all(keys.map(function (key) {
          var id = new URL(key.url).searchParams.get('quorvale-page');
          return pages.match(key).then(function (response) { return response.json(); }).then(function (page) {
            if (open[id]) {
              used[page.cache] = true;
              return page.at ? record(pages, id, page.cache, 0) : null;
            }
            if (page.at && Date.now() - page.at < UNSEEN_GRACE_MS) {
              used[page.cache] = true;
              return null;
            }
            return pages.delete(key);
          }, function () { return pages.delete(key); });
        }));
      }).then(function () { return used; });
    })
    .then(function (used) {
      return caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
          var match = FILE_CACHE.exec(name);
          return match && match[1] === SCOPE && !used[name];
        }).map(function (name) { return caches.delete(name); }));
      });
    });
}

// The pages open and not yet this worker's (the first visit's, loaded from the network as this release
// was cached; one whose document came while the worker was being activated) are taken over, keep this
// cache from now on, and what no page uses any more goes.
function adopt() {
  return self.clients.claim()
    .then(function () {
      return Promise.all([self.clients.matchAll({ type: 'window', includeUncontrolled: true }), caches.open(PAGES)]);
    })
    .then(function (found) {
      var pages = found[1];
      return Promise.all(found[0].map(function (client) {
        return pages.match(pageKey(client.id)).then(function (known) { return known || record(pages, client.id, CACHE, 0); });
      }));
    })
    .then(tidy);
}

self.addEventListener('activate', function (event) { event.waitUntil(adopt()); });
// Every page says so when it has started.
self.addEventListener('message', function (event) {
  if (event.data === 'started') event.waitUntil(adopt());
});

// The cache a page started with, or this worker's.
function cacheOf(id) {
  if (!id) return Promise.resolve(CACHE);
  return caches.match(pageKey(id), { cacheName: PAGES }).then(function (response) {
    return response ? response.json().then(function (page) { return page.cache; }) : CACHE;
  }).catch(function () { return CACHE; });
}

function fromCache(url, cache, request) {
  return caches.match(url, { cacheName: cache }).then(function (response) {
    if (response) return response;
    return cache === CACHE ? fetch(request) : fromCache(url, CACHE, request);
  });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href.indexOf(SCOPE) !== 0) return;
  var name = url.href.slice(SCOPE.length) || 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  var key = new URL(name, SCOPE).href;
  if (request.mode === 'navigate') {
    // A new page gets this release, and keeps it for all it loads later.
    var id = event.resultingClientId;
    event.respondWith(caches.open(PAGES)
      .then(function (pages) { return id ? record(pages, id, CACHE, Date.now()) : null; })
      .catch(function () { /* unrecorded, the page gets the newest cache's files */ })
      .then(function () { return fromCache(key, CACHE, request); }));
    return;
  }
  event.respondWith(cacheOf(event.clientId).then(function (cache) { return fromCache(key, cache, request); }));
});

// The page's service worker (cache_worker.js), which keeps the page for visits without the
// network. It is registered once the page has loaded, so that its copying of the files never
// competes with the first board for the connection.
export function keepForOffline() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('cache_worker.js').catch((err) => {
      console.info(`The page cannot be kept for offline play (${err.message || err}).`);
    });
  });
}

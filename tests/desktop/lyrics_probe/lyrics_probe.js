// Drives the floating lyrics window as the real pages do, without media: the notch window floats
// the lyrics at (1000, 300); the lyrics window hands a button press to the window manager's move
// and, when it ends, asks whether the drop docks it.
(() => {
  const handler = window.webkit.messageHandlers.zivo;
  window.__zivoDeliver = () => {};
  let nextId = 0;
  const call = async (cmd, args) => JSON.parse(await handler.postMessage(JSON.stringify({ id: ++nextId, cmd, args })));
  if (new URLSearchParams(location.search).get("window") === "lyrics") {
    window.addEventListener("mousedown", async (e) => {
      if (e.button !== 0) return;
      await call("start_floating_lyrics_drag", {});
      await call("check_floating_lyrics_snap_dock", {});
    });
  } else {
    call("detach_floating_lyrics", { x: 1000, y: 300 });
  }
})();

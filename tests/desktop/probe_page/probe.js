// Exercises the desktop host from inside a page: calls with replies, refusals, events, the media
// scheme with ranges and the page scheme's path checks. It writes what it saw into the first task
// of the state document (saved through the bridge) and then quits Zivo.
(async () => {
  const handler = window.webkit.messageHandlers.zivo;
  const seen = [];
  let onSync = null;
  window.__zivoDeliver = (message) => {
    seen.push(message.event);
    if (message.event === "zivo://state-sync" && onSync) onSync();
  };
  let nextId = 0;
  const call = async (cmd, args) => JSON.parse(await handler.postMessage(JSON.stringify({ id: ++nextId, cmd, args })));
  const results = {};
  const attempt = async (name, work) => {
    try {
      results[name] = await work();
    } catch (error) {
      results[name] = "threw: " + error;
    }
  };

  results.transport = window.__ZIVO_HOST__ ? window.__ZIVO_HOST__.transport : null;
  results.mediaBase = window.__ZIVO_HOST__ ? window.__ZIVO_HOST__.mediaBase : null;
  results.inlineRan = window.inlineRan === true;
  results.label = new URLSearchParams(location.search).get("window");
  const state = await call("get_persisted_state", {});
  results.stateOk = state.ok;
  await attempt("unknown", async () => {
    const reply = await call("no_such_command", {});
    return reply.ok ? "accepted" : "refused";
  });
  await attempt("malformed", async () => {
    await handler.postMessage("not json");
    return "accepted";
  });
  await attempt("range", async () => {
    const response = await fetch("zivo-media://localhost/clip.bin", { headers: { Range: "bytes=100-199" } });
    const body = new Uint8Array(await response.arrayBuffer());
    // Content-Range stays hidden from a script of another origin; the body shows the range.
    return [response.status, body.length, body[0], body[99]];
  });
  await attempt("whole", async () => {
    const response = await fetch("zivo-media://localhost/clip.bin");
    return [response.status, response.headers.get("Content-Type"), (await response.arrayBuffer()).byteLength];
  });
  // Error answers carry no headers, so a fetch from the page's origin sees a network error.
  await attempt("missing", async () => (await fetch("zivo-media://localhost/nothing.bin")).status);
  await attempt("escape", async () => (await fetch("zivo://app/..%2F..%2F..%2Fetc%2Fpasswd")).status);
  await attempt("asset", async () => (await fetch("zivo://app/probe.js")).status);

  const save = async () => {
    const next = state.value;
    next.todos = [{ id: "probe", text: JSON.stringify(results), done: false, created_at: 1 }];
    return call("save_persisted_state", { next });
  };
  const synced = new Promise((resolve) => {
    onSync = resolve;
    setTimeout(resolve, 5000);
  });
  await handler.postMessage(JSON.stringify({ emit: "zivo://lyrics-sync", payload: { probe: true } }));
  results.firstSave = (await save()).ok;
  await synced;
  results.events = seen;
  await save();
  await call("quit_zivo", {});
})();

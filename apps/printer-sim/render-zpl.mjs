// Draws labels for printer-sim: one JSON request a line on stdin
//   {"id": 1, "zpl": "<base64 of one ^XA..^XZ label>", "out": "/path/label.png",
//    "width": 101.6, "height": 152.4, "dpmm": 8}
// and one JSON answer a line on stdout: {"id": 1, "ok": true} or
// {"id": 1, "ok": false, "error": "..."}. The first line out is {"ready": true,
// "prepared": true} once the renderer has loaded ("prepared": false when it started
// from the package, not from its unpacked copy; {"ready": false, "error": "..."}
// when it could not load). The end of stdin
// ends the script at once: the Go runtime's timers would keep Node up another second.
import fs from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";
import { carrega } from "./renderer-loader.mjs";

function answer(obj) {
  process.stdout.write(JSON.stringify(obj) + "\n");
}

// Labels sent as UTF-8 (^CI28) are decoded as such; anything else is 8-bit text of
// code page 1252. The renderer takes the decoded text as UTF-8, so a label's own
// ^CI27 (code page 1252) would have it decoded a second time.
function decode(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes).replace(/\^CI27(?!\d)/g, "^CI28");
  }
}

// The label's own width (^PW) and length (^LL), in dots, win over the defaults.
function sizeOf(zpl, req) {
  const dpmm = req.dpmm > 0 ? req.dpmm : 8;
  let width = req.width > 0 ? req.width : 101.6;
  let height = req.height > 0 ? req.height : 152.4;
  const pw = /\^PW\s*(\d+)/i.exec(zpl);
  const ll = /\^LL\s*(\d+)/i.exec(zpl);
  if (pw && Number(pw[1]) > 0) width = Number(pw[1]) / dpmm;
  if (ll && Number(ll[1]) > 0) height = Number(ll[1]) / dpmm;
  return { width, height, dpmm };
}

let api;
try {
  let preparado;
  ({ api, preparado } = await carrega(path.dirname(fileURLToPath(import.meta.url))));
  answer({ ready: true, prepared: preparado });
} catch (e) {
  answer({ ready: false, error: String(e && e.message ? e.message : e) });
  process.exit(1);
}

const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of lines) {
  if (!line.trim()) continue;
  let req;
  try {
    req = JSON.parse(line);
  } catch (e) {
    answer({ id: null, ok: false, error: "bad request" });
    continue;
  }
  try {
    const zpl = decode(Buffer.from(req.zpl, "base64"));
    const { width, height, dpmm } = sizeOf(zpl, req);
    const png = await api.zplToBase64Async(zpl, width, height, dpmm);
    if (!png) throw new Error("the renderer drew nothing");
    const tmp = req.out + ".part";
    fs.writeFileSync(tmp, Buffer.from(png, "base64"));
    fs.renameSync(tmp, req.out);
    answer({ id: req.id, ok: true });
  } catch (e) {
    answer({ id: req.id, ok: false, error: String(e && e.message ? e.message : e) });
  }
}
process.exit(0);

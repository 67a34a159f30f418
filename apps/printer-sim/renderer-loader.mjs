// Loads the ZPL renderer of zpl-renderer-js: the unpacked copy that
// prepare-renderer.mjs made for the installed version when there is one (a binary
// WebAssembly file and the package's own Go runtime glue: about a quarter of a second
// less at every start), else the package as it is. Both run the same WebAssembly the
// same way, so they draw the same pictures.
import fs from "node:fs";
import path from "node:path";
import v8 from "node:v8";
import { pathToFileURL } from "node:url";

// Changes whenever what prepare-renderer.mjs writes changes: older copies are made again.
export const FORMATO_PREPARADO = 2;

export function pastaPreparada(aqui) {
  return path.join(aqui, "node_modules", ".kaldo-renderer");
}

// The installed package: its ES module script and what identifies this install.
export function fontePacote(aqui) {
  const dir = path.join(aqui, "node_modules", "zpl-renderer-js");
  let pkg;
  try {
    pkg = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
  } catch {
    return null;
  }
  const rel = (pkg.exports && pkg.exports["."] && pkg.exports["."].import) || pkg.module;
  if (!rel) return null;
  const script = path.join(dir, rel);
  let st;
  try {
    st = fs.statSync(script);
  } catch {
    return null;
  }
  return { script, url: pathToFileURL(script).href, marca: { version: String(pkg.version), size: st.size } };
}

// True when the unpacked copy was made from the package installed now.
export function preparado(aqui) {
  const fonte = fontePacote(aqui);
  if (!fonte) return false;
  const dir = pastaPreparada(aqui);
  try {
    const meta = JSON.parse(fs.readFileSync(path.join(dir, "meta.json"), "utf8"));
    return meta.formato === FORMATO_PREPARADO && meta.version === fonte.marca.version && meta.size === fonte.marca.size &&
      fs.existsSync(path.join(dir, "renderer.wasm")) && fs.existsSync(path.join(dir, "go-runtime.mjs"));
  } catch {
    return false;
  }
}

// Starts the unpacked renderer of folder `dir` as the package starts its own: a new Go
// program whose API lands on globalThis.zpl.
export async function carregaPreparado(dir) {
  // The unpacked copy carries compilation hints (wasm-hints.mjs), read only with this flag.
  v8.setFlagsFromString("--experimental-wasm-compilation-hints");
  await import(pathToFileURL(path.join(dir, "go-runtime.mjs")).href);
  if (typeof globalThis.Go !== "function") throw new Error("the Go runtime glue did not load");
  const bytes = fs.readFileSync(path.join(dir, "renderer.wasm"));
  const go = new globalThis.Go();
  const { instance } = await WebAssembly.instantiate(bytes, { ...go.importObject });
  go.run(instance);
  const api = globalThis.zpl;
  if (!api) throw new Error("Zpl API not found on globalThis.zpl");
  return api;
}

// The renderer's API ({ api, preparado }): the unpacked copy when it is current, else the package.
// KALDO_RENDERER_PACKAGE=1 loads the package as it is (to compare the two).
export async function carrega(aqui) {
  if (process.env.KALDO_RENDERER_PACKAGE !== "1" && preparado(aqui)) {
    try {
      return { api: await carregaPreparado(pastaPreparada(aqui)), preparado: true };
    } catch {
      // a damaged copy: the package still works
    }
  }
  const { api } = await (await import("zpl-renderer-js")).ready;
  return { api, preparado: false };
}

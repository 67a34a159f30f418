// Unpacks the renderer of zpl-renderer-js for a quick start: the package ships its
// WebAssembly as one base64 string inside a 9 MB script, which Node must parse and
// decode on every start (about half a second). This writes, once per installed
// version, the WebAssembly as a binary file and the package's Go runtime glue as a
// small module into node_modules/.kaldo-renderer/, which render-zpl.mjs loads
// instead, with compilation hints for its hottest functions (wasm-hints.mjs). The
// unpacked renderer is kept only when it draws a test label to exactly the bytes the
// package draws.
//   node prepare-renderer.mjs            unpack unless already done for this version
//   node prepare-renderer.mjs --force    unpack again
// Exit status 0 when the unpacked renderer is ready, 1 when it could not be made
// (render-zpl.mjs then loads the package as it is: slower, same pictures).
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { preparado, pastaPreparada, carregaPreparado, fontePacote, FORMATO_PREPARADO } from "./renderer-loader.mjs";
import { comDicas, FUNCOES_QUENTES } from "./wasm-hints.mjs";

const aqui = path.dirname(fileURLToPath(import.meta.url));
const destino = pastaPreparada(aqui);
const force = process.argv.includes("--force");

function falha(m) {
  process.stderr.write(`prepare-renderer: ${m}\n`);
  process.exit(1);
}

const fonte = fontePacote(aqui);
if (!fonte) falha("zpl-renderer-js is not installed (npm ci in apps/printer-sim)");
if (!force && preparado(aqui)) process.exit(0);

const texto = fs.readFileSync(fonte.script, "latin1");
// The WebAssembly: the one long base64 string literal of the script, "\0asm" once decoded.
function literalLongo(t) {
  const decl = /(?:var|let|const)\s+[A-Za-z_$][\w$]*\s*=\s*"/g;
  let d;
  while ((d = decl.exec(t))) {
    const inicio = decl.lastIndex;
    const fim = t.indexOf('"', inicio);
    if (fim - inicio >= 100000 && !/[^A-Za-z0-9+/=]/.test(t.slice(inicio, fim)))
      return { index: d.index, b64: t.slice(inicio, fim) };
    decl.lastIndex = Math.max(inicio, fim);
  }
  return null;
}
const m = literalLongo(texto);
if (!m) falha(`no embedded WebAssembly found in ${fonte.script}`);
const wasm = Buffer.from(m.b64, "base64");
if (wasm.length < 8 || wasm.readUInt32BE(0) !== 0x0061736d) falha("the embedded string is not WebAssembly");
// What comes before it is the Go runtime glue (it defines globalThis.Go); what comes
// after only decodes the string and starts the program, which the loader does itself.
const cola = texto.slice(0, m.index);
if (!/globalThis\.Go\s*=/.test(cola)) falha("no Go runtime glue before the embedded WebAssembly");

const tmp = `${destino}.tmp-${process.pid}`;
fs.rmSync(tmp, { recursive: true, force: true });
fs.mkdirSync(tmp, { recursive: true });
const { bytes: comHints, marcadas } = comDicas(wasm, FUNCOES_QUENTES);
fs.writeFileSync(path.join(tmp, "renderer.wasm"), comHints);
fs.writeFileSync(path.join(tmp, "go-runtime.mjs"), cola);
fs.writeFileSync(path.join(tmp, "meta.json"), JSON.stringify({ ...fonte.marca, formato: FORMATO_PREPARADO }) + "\n");

// Same pictures or nothing: a test label drawn both ways must match byte for byte.
const teste =
  "^XA^CI28^PW812^LL1218^FO40,40^A0N,60,60^FDKaldo açougue 123^FS" +
  "^FO40,140^BY3^BCN,120,Y,N,N^FD0000000014567^FS^FO40,330^GB700,4,4^FS" +
  "^FO40,360^BQN,2,6^FDQA,LOTE 42^FS^FO400,360^ADN,36,20^FDPESO 12,345 kg^FS^XZ";
try {
  const rapido = await carregaPreparado(tmp);
  const a = await rapido.zplToBase64Async(teste, 101.6, 152.4, 8);
  const { api } = await (await import(fonte.url)).ready;
  const b = await api.zplToBase64Async(teste, 101.6, 152.4, 8);
  if (!a || a !== b) throw new Error("the unpacked renderer draws a different picture than the package");
} catch (e) {
  fs.rmSync(tmp, { recursive: true, force: true });
  falha(String(e && e.message ? e.message : e));
}
fs.rmSync(destino, { recursive: true, force: true });
fs.renameSync(tmp, destino);
process.stdout.write(`prepare-renderer: zpl-renderer-js ${fonte.marca.version} unpacked into ${destino}` +
  ` (${marcadas} of ${FUNCOES_QUENTES.length} hot functions compiled ahead)\n`);
process.exit(0);

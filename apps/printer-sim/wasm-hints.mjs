// Compilation hints for the renderer's WebAssembly: a "compilationHints" custom
// section (read by V8 under --experimental-wasm-compilation-hints, ignored by every
// other engine and by V8 without the flag) that asks for the optimising compiler,
// in the background from the start, for the few functions where a label's first
// drawing spends most of its time. Without it they run as baseline code for the whole
// of a one-label run, since V8 tiers up only functions already called many times.
// The code itself is not touched: the pictures stay the same.

// Where the first drawing of a box label spends its time (CPU profile of the
// renderer): scaling text and barcodes, the PNG filter and compression, memory.
export const FUNCOES_QUENTES = [
  "golang.org_x_image_draw.__Kernel_.transform_RGBA_Image_Over",
  "golang.org_x_image_draw.__Kernel_.transform_Image_Image_Over",
  "image_png.filter",
  "github.com_ingridhq_zebrash_internal_images.EncodeMonochrome",
  "runtime.wasmTruncS",
  "runtime.mallocgcTiny",
  "compress_flate.__compressor_.findMatch",
  "runtime.memclrNoHeapPointers",
];

// Lazy baseline, eager top tier: baseline tier "baseline" (1), top tier "optimized" (2).
const kDicaQuente = 3 | (1 << 2) | (2 << 4);

function leb(n) {
  const out = [];
  do {
    let b = n % 128;
    n = Math.floor(n / 128);
    if (n) b |= 0x80;
    out.push(b);
  } while (n);
  return Buffer.from(out);
}

// The module with the hints section after its function section (where V8 looks for
// it), and how many of the names it found; the module as it was when it has no names
// or no function section.
export function comDicas(wasm, nomes) {
  let p = 8;
  const u32 = () => {
    let r = 0, s = 0, b;
    do {
      b = wasm[p++];
      r += (b & 0x7f) * 2 ** s;
      s += 7;
    } while (b & 0x80);
    return r;
  };
  let importadas = 0, declaradas = 0, aposFuncoes = -1;
  const indices = new Map();
  while (p < wasm.length) {
    const id = wasm[p++];
    const tamanho = u32();
    const inicio = p;
    if (id === 2) {
      // imports: functions (0) count in the index space before the declared ones
      for (let n = u32(); n > 0; --n) {
        for (let campo = 0; campo < 2; ++campo) {  // module and field names
          const l = u32();
          p += l;
        }
        const tipo = wasm[p++];
        if (tipo === 0) {
          u32();
          ++importadas;
        } else if (tipo === 1) {
          p++;
          const f = wasm[p++];
          u32();
          if (f & 1) u32();
        } else if (tipo === 2) {
          const f = wasm[p++];
          u32();
          if (f & 1) u32();
        } else if (tipo === 3) {
          p += 2;
        } else {
          return { bytes: wasm, marcadas: 0 };
        }
      }
    } else if (id === 3) {
      declaradas = u32();
      aposFuncoes = inicio + tamanho;
    } else if (id === 0) {
      const n = u32();
      const nome = wasm.toString("utf8", p, p + n);
      p += n;
      // the function names of the "name" section
      while (nome === "name" && p < inicio + tamanho) {
        const sub = wasm[p++];
        const t = u32();
        const s = p;
        if (sub === 1)
          for (let k = u32(); k > 0; --k) {
            const i = u32();
            const l = u32();
            indices.set(wasm.toString("utf8", p, p + l), i);
            p += l;
          }
        p = s + t;
      }
    }
    p = inicio + tamanho;
  }
  if (aposFuncoes < 0) return { bytes: wasm, marcadas: 0 };
  const dicas = Buffer.alloc(declaradas);
  let marcadas = 0;
  for (const nome of nomes) {
    const i = indices.get(nome);
    if (i === undefined || i < importadas || i - importadas >= declaradas) continue;
    dicas[i - importadas] = kDicaQuente;
    ++marcadas;
  }
  if (marcadas === 0) return { bytes: wasm, marcadas: 0 };
  const nome = Buffer.from("compilationHints");
  const conteudo = Buffer.concat([leb(nome.length), nome, leb(declaradas), dicas]);
  const secao = Buffer.concat([Buffer.from([0]), leb(conteudo.length), conteudo]);
  return { bytes: Buffer.concat([wasm.subarray(0, aposFuncoes), secao, wasm.subarray(aposFuncoes)]), marcadas };
}

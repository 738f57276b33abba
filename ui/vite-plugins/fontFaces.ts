import type { Plugin } from 'vite';

// The app must look right offline, so its fonts come from @fontsource packages bundled into the page.
// Two adjustments to their style sheets:
// - the Korean family is known to the theme as "NotoSansKR", not "Noto Sans KR";
// - the web view reads WOFF2, so the WOFF fallbacks would only add files to the host binary.
const fontsourceCss = /[\\/]@fontsource[\\/][^\\/]+[\\/][^\\/]+\.css$/;
const woffFallback = /,\s*url\([^)]*\.woff\)\s*format\(['"]woff['"]\)/g;

export function fontFaces(): Plugin {
  return {
    name: 'halyard-font-faces',
    enforce: 'pre',
    transform(code, id) {
      if (!fontsourceCss.test(id)) return null;
      return {
        code: code
          .replace(woffFallback, '')
          .replace(/font-family:\s*'Noto Sans KR'/g, "font-family: 'NotoSansKR'"),
        map: null,
      };
    },
  };
}

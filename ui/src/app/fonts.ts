// Bundled with the page (no web-font service): the app has to look the same offline.
// The Korean family is registered as "NotoSansKR" by the build (vite-plugins/fontFaces.ts).
import '@fontsource/roboto/300.css';
import '@fontsource/roboto/400.css';
import '@fontsource/roboto/500.css';
import '@fontsource/roboto/700.css';
import '@fontsource/noto-sans-kr/400.css';
import '@fontsource/noto-sans-kr/500.css';

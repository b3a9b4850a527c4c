import { defineConfig, type Plugin } from 'vitest/config';

// The host serves the style sheet from the page's own origin; the document
// names it without a CORS mode, so Vite's added attribute is dropped.
function plainStylesheetLink(): Plugin {
  return {
    name: 'tessivar-plain-stylesheet-link',
    enforce: 'post',
    transformIndexHtml: {
      order: 'post',
      handler: (html) =>
        html.replace(/<link rel="stylesheet" crossorigin href=/g, '<link rel="stylesheet" href='),
    },
  };
}

export default defineConfig({
  plugins: [plainStylesheetLink()],
  define: {
    __VUE_OPTIONS_API__: 'false',
    __VUE_PROD_DEVTOOLS__: 'false',
    __VUE_PROD_HYDRATION_MISMATCH_DETAILS__: 'false',
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The strict policy admits no inline script, so no preload polyfill.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    // Keep the style sheet's rules and values exactly as written.
    cssMinify: false,
    // Hex suffixes keep the packaged file names plain for the host's asset table.
    rolldownOptions: { output: { hashCharacters: 'hex' } },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.ts'],
  },
});

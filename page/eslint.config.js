// Lint rules for the page: ESLint's and typescript-eslint's recommended sets;
// formatting is Prettier's job (npm run format:check).
import js from '@eslint/js';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    // A destructuring with one reassigned name keeps `let` for all of them.
    rules: { 'prefer-const': ['error', { destructuring: 'all' }] },
  },
);

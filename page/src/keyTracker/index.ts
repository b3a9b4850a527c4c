// Tracks which keys are held while the page has keyboard focus, and derives
// combination values such as "Shift+Ctrl+A" from them.
import { computed, reactive, ref, type ComputedRef, type Ref } from 'vue';

export const aliasMap: Readonly<Record<string, string>> = {
  ctrl: 'control',
  command: 'meta',
  cmd: 'meta',
  option: 'alt',
  up: 'arrowup',
  down: 'arrowdown',
  left: 'arrowleft',
  right: 'arrowright',
};

const combinationSeparator = /[+_-]/;
/** The code name of a letter key, "keya" to "keyz". */
const letterKeyCode = /^key([a-z])$/;

export type KeyEntry = Ref<boolean> | ComputedRef<boolean>;

export interface KeyTracker {
  /** Key names (lower case, never codes) held down as far as this tracker saw. */
  readonly current: Set<string>;
  /** The entry for a key or combination name, created on first lookup. */
  lookup(name: 'current'): Set<string>;
  lookup(name: string): KeyEntry;
  /** Removes the four window listeners. */
  stop(): void;
}

function normalize(name: string): string {
  const lower = name.toLowerCase();
  return aliasMap[lower] ?? lower;
}

export function createKeyTracker(): KeyTracker {
  const current = reactive(new Set<string>());
  const entries = new Map<string, KeyEntry | Set<string>>([['current', current]]);
  const flags = new Map<string, Ref<boolean>>();
  const seen = new Set<string>();
  const metaHeld = new Set<string>();

  function lookup(name: string): KeyEntry | Set<string> {
    const key = normalize(name);
    const existing = entries.get(key);
    if (existing) return existing;
    if (combinationSeparator.test(key)) {
      const parts = key.split(combinationSeparator).map((part) => part.trim());
      // Every part's flag must exist before any key event, or a key pressed
      // before an earlier part would go unrecorded.
      const combination = computed(() => {
        const partEntries = parts.map((part) => lookup(part) as KeyEntry);
        return partEntries.every((entry) => entry.value);
      });
      entries.set(key, combination);
      return combination;
    }
    const flag = ref(false);
    entries.set(key, flag);
    flags.set(key, flag);
    return flag;
  }

  function setFlag(name: string, pressed: boolean): void {
    const flag = flags.get(name);
    if (flag) flag.value = pressed;
  }

  function onKey(event: KeyboardEvent): void {
    const pressed = event.type === 'keydown';
    const key = (event.key ?? '').toLowerCase();
    const code = (event.code ?? '').toLowerCase();
    // A letter also names its physical key, so that a combination with a
    // letter holds on every layout, as the hotkeys registered by key do: on a
    // Cyrillic layout the A key produces "ф".
    const letter = letterKeyCode.exec(code)?.[1] ?? '';
    const names = [code, key, letter].filter((name) => name !== '');

    if (key) {
      if (pressed) current.add(key);
      else current.delete(key);
    }
    for (const name of names) {
      seen.add(name);
      setFlag(name, pressed);
    }

    // While Meta is down some systems swallow the other keys' keyup, so what
    // went down under Meta is released together with Meta.
    if (key === 'meta' && !pressed) {
      for (const name of metaHeld) {
        current.delete(name);
        setFlag(name, false);
      }
      metaHeld.clear();
    } else if (pressed && event.getModifierState?.('Meta')) {
      for (const name of [...current, ...names]) metaHeld.add(name);
    }
  }

  // Keys released while another window had focus never send a keyup here.
  function reset(): void {
    current.clear();
    for (const name of seen) setFlag(name, false);
  }

  const options: AddEventListenerOptions = { passive: true };
  window.addEventListener('keydown', onKey, options);
  window.addEventListener('keyup', onKey, options);
  window.addEventListener('blur', reset, options);
  window.addEventListener('focus', reset, options);

  return {
    current,
    lookup: lookup as KeyTracker['lookup'],
    stop() {
      window.removeEventListener('keydown', onKey, options);
      window.removeEventListener('keyup', onKey, options);
      window.removeEventListener('blur', reset, options);
      window.removeEventListener('focus', reset, options);
    },
  };
}

import { afterEach, describe, expect, it, vi } from 'vitest';
import { nextTick, watch } from 'vue';
import { aliasMap, createKeyTracker, type KeyEntry, type KeyTracker } from './index';

const KEYS: Record<string, [key: string, code: string]> = {
  shift: ['Shift', 'ShiftLeft'],
  rshift: ['Shift', 'ShiftRight'],
  ctrl: ['Control', 'ControlLeft'],
  a: ['a', 'KeyA'],
  x: ['x', 'KeyX'],
  plus: ['+', 'Equal'],
  meta: ['Meta', 'MetaLeft'],
};

let tracker: KeyTracker;
afterEach(() => tracker?.stop());

/**
 * Runs steps like "+shift" (keydown), "-a" (keyup), "*a" (auto-repeat),
 * a trailing "^" for the Meta modifier, "blur" and "focus", each as its own
 * task, and returns the notifications as [step index, new value].
 */
async function run(entry: KeyEntry, steps: string[]): Promise<[number, boolean][]> {
  const seen: [number, boolean][] = [];
  let index = -1;
  const stop = watch(entry, (value) => seen.push([index, value]));
  for (const [i, step] of steps.entries()) {
    index = i;
    if (step === 'blur' || step === 'focus') window.dispatchEvent(new FocusEvent(step));
    else {
      const meta = step.endsWith('^');
      const name = step.slice(1, meta ? -1 : undefined);
      let [key, code] = KEYS[name];
      // The A key reports "A" while Shift is held, as a keyboard does.
      if (name === 'a' && tracker.current.has('shift')) key = 'A';
      const type = step[0] === '-' ? 'keyup' : 'keydown';
      window.dispatchEvent(
        new KeyboardEvent(type, { key, code, metaKey: meta, repeat: step[0] === '*' }),
      );
    }
    await nextTick();
  }
  stop();
  return seen;
}

function hold(): KeyEntry {
  tracker = createKeyTracker();
  return tracker.lookup('Shift+Ctrl+A');
}

const ORDERS = [
  ['shift', 'ctrl', 'a'],
  ['shift', 'a', 'ctrl'],
  ['ctrl', 'shift', 'a'],
  ['ctrl', 'a', 'shift'],
  ['a', 'shift', 'ctrl'],
  ['a', 'ctrl', 'shift'],
];

describe('the hold combination', () => {
  it.each(ORDERS)(
    'turns true once at the third keydown when pressed as %s, %s, %s',
    async (...order) => {
      const steps = [...order.map((k) => `+${k}`), '*a', '*a', '-a'];
      expect(await run(hold(), steps)).toEqual([
        [2, true],
        [5, false],
      ]);
    },
  );

  it.each<[string, string[], [number, boolean][]]>([
    [
      'turns false when one of two held Shift keys comes up, and true when it goes down again',
      ['+shift', '+rshift', '+ctrl', '+a', '-rshift', '+rshift'],
      [
        [3, true],
        [4, false],
        [5, true],
      ],
    ],
    [
      'clears "a" silently when A comes up after Shift',
      ['+shift', '+ctrl', '+a', '-shift', '-a', '*ctrl'],
      [
        [2, true],
        [3, false],
      ],
    ],
    [
      'turns false on blur and stays false after focus until every key went down again',
      ['+shift', '+ctrl', '+a', 'blur', 'focus', '*a', '*ctrl', '*shift'],
      [
        [2, true],
        [3, false],
        [7, true],
      ],
    ],
    [
      'turns false on focus while held',
      ['+shift', '+ctrl', '+a', 'focus'],
      [
        [2, true],
        [3, false],
      ],
    ],
    [
      'turns false when Meta comes up after the keys went down under it, and a repeat of A alone does not restore it',
      ['+meta^', '+shift^', '+ctrl^', '+a^', '-meta', '*a'],
      [
        [3, true],
        [4, false],
      ],
    ],
    ['ignores other keys', ['+shift', '+ctrl', '+x', '+a', '-x', '+x', '-x'], [[3, true]]],
  ])('%s', async (_, steps, expected) => {
    expect(await run(hold(), steps)).toEqual(expected);
  });
});

describe('the hold combination on other layouts', () => {
  // What each layout's A key reports without and with Shift, as Windows and
  // WebKitGTK send it: the key value follows the layout, the code does not.
  const LAYOUTS: [string, string, string][] = [
    ['Latin', 'a', 'A'],
    ['Cyrillic', 'ф', 'Ф'],
    ['Greek', 'α', 'Α'],
  ];

  async function press(entry: KeyEntry, steps: [type: string, key: string, code: string][]) {
    const seen: [number, boolean][] = [];
    let index = -1;
    const stop = watch(entry, (value) => seen.push([index, value]));
    for (const [i, [type, key, code]] of steps.entries()) {
      index = i;
      window.dispatchEvent(new KeyboardEvent(type, { key, code }));
      await nextTick();
    }
    stop();
    return seen;
  }

  it.each(LAYOUTS)('holds on the %s layout by the A key', async (_, lower, upper) => {
    const entry = hold();
    const steps: [string, string, string][] = [
      ['keydown', 'Shift', 'ShiftLeft'],
      ['keydown', 'Control', 'ControlLeft'],
      ['keydown', upper, 'KeyA'],
      ['keydown', upper, 'KeyA'],
      ['keyup', 'Shift', 'ShiftLeft'],
      ['keyup', lower, 'KeyA'],
    ];
    expect(await press(entry, steps)).toEqual([
      [2, true],
      [4, false],
    ]);
    expect(tracker.lookup('a').value).toBe(false);
    expect([...tracker.current]).toEqual(['control']);
  });

  it.each(LAYOUTS)(
    'turns false on the %s layout when the A key comes up first',
    async (_, lower, upper) => {
      const entry = hold();
      expect(
        await press(entry, [
          ['keydown', 'Control', 'ControlLeft'],
          ['keydown', lower, 'KeyA'],
          ['keydown', 'Shift', 'ShiftRight'],
          ['keyup', upper, 'KeyA'],
        ]),
      ).toEqual([
        [2, true],
        [3, false],
      ]);
    },
  );

  it('ignores a look-alike letter on another key: the Cyrillic "а" of the F key', async () => {
    const entry = hold();
    expect(
      await press(entry, [
        ['keydown', 'Shift', 'ShiftLeft'],
        ['keydown', 'Control', 'ControlLeft'],
        ['keydown', '\u0430', 'KeyF'],
      ]),
    ).toEqual([]);
  });

  it('still follows the key that produces "a" where that is another key (AZERTY)', async () => {
    const entry = hold();
    expect(
      await press(entry, [
        ['keydown', 'Shift', 'ShiftLeft'],
        ['keydown', 'Control', 'ControlLeft'],
        ['keydown', 'A', 'KeyQ'],
        ['keyup', 'a', 'KeyQ'],
      ]),
    ).toEqual([
      [2, true],
      [3, false],
    ]);
  });
});

describe('the key tracker', () => {
  it('releases a key that was already down when Meta modified a keydown', async () => {
    tracker = createKeyTracker();
    const x = tracker.lookup('x');
    expect(await run(x, ['+x', '+meta^', '-meta'])).toEqual([
      [0, true],
      [2, false],
    ]);
    expect([...tracker.current]).toEqual([]);
  });

  it('keeps key names only, lower-cased, in the pressed set', async () => {
    tracker = createKeyTracker();
    await run(tracker.lookup('a'), ['+shift', '+a']);
    expect([...tracker.lookup('current')]).toEqual(['shift', 'a']);
  });

  it('empties the pressed set on blur', async () => {
    tracker = createKeyTracker();
    await run(tracker.lookup('a'), ['+shift', '+a', 'blur']);
    expect(tracker.current.size).toBe(0);
  });

  it('remembers the keys nobody asked about while they are held', async () => {
    tracker = createKeyTracker();
    await run(tracker.lookup('a'), ['+x', '-x', '+shift']);
    expect([...tracker.current]).toEqual(['shift']);
  });

  it('returns one entry for every spelling of a name', () => {
    tracker = createKeyTracker();
    const combination = tracker.lookup('shift+ctrl+a');
    for (const name of ['SHIFT+CTRL+A', 'Shift+Ctrl+A', 'sHiFt+cTrL+a']) {
      expect(tracker.lookup(name)).toBe(combination);
    }
    expect(tracker.lookup('Ctrl')).toBe(tracker.lookup('control'));
    expect(tracker.lookup('CURRENT')).toBe(tracker.current);
  });

  it.each(Object.entries(aliasMap))('reads "%s" as "%s"', (alias, name) => {
    tracker = createKeyTracker();
    expect(tracker.lookup(alias)).toBe(tracker.lookup(name));
  });

  it.each(['a+ctrl+shift', 'shift_ctrl_a', 'shift-ctrl-a', 'shift + ctrl + a'])(
    'gives "%s" its own entry with the same value',
    async (name) => {
      const entry = hold();
      const other = tracker.lookup(name);
      expect(other).not.toBe(entry);
      await run(entry, ['+shift', '+ctrl', '+a']);
      expect([entry.value, other.value]).toEqual([true, true]);
    },
  );

  it('cannot express a combination that names the separator as a key', async () => {
    tracker = createKeyTracker();
    const entry = tracker.lookup('ctrl++');
    expect(await run(entry, ['+ctrl', '+plus'])).toEqual([]);
    expect(entry.value).toBe(false);
  });

  it('attaches four passive bubbling listeners and removes them all on stop', async () => {
    const add = vi.spyOn(window, 'addEventListener');
    const remove = vi.spyOn(window, 'removeEventListener');
    tracker = createKeyTracker();
    const entry = tracker.lookup('a');
    tracker.stop();
    const attached = add.mock.calls.map(([type, , options]) => [type, options]);
    expect(attached).toEqual(
      ['keydown', 'keyup', 'blur', 'focus'].map((t) => [t, { passive: true }]),
    );
    expect(remove.mock.calls).toEqual(add.mock.calls);
    expect(await run(entry, ['+a'])).toEqual([]);
    add.mockRestore();
    remove.mockRestore();
  });
});

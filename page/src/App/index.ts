// The lens controller: reacts to the toggle hotkey and the hold combination,
// asks the host for screenshots and shows or hides the lens window.
import { defineComponent, h, nextTick, onMounted, onUnmounted, ref, watch } from 'vue';
import { createKeyTracker } from '../keyTracker';
import { reportFailure } from '../report';
import { hide, invoke, localFileOrigin, registerHotkey, show } from '../shell';
import hostFacts from '../shell/hostFacts.json';
import { Zoom } from '../zoom';
import { paintedOrLate, pictureReady } from './picture';

export const settings = {
  shortcut: hostFacts.toggleShortcut,
  holdShortcut: 'Shift+Ctrl+A',
} as const;

/** The local-file URL of a host path ("\" separators allowed). */
export function toScreenshotUrl(path: string): string {
  return `${localFileOrigin()}/${encodeURIComponent(path.replaceAll('\\', '/'))}`;
}

/** A URL that differs from the last one, so the web view reloads the rewritten file. */
export function freshScreenshotUrl(path: string): string {
  return `${toScreenshotUrl(path)}?${Date.now()}`;
}

// Transparent, not invisible: the wheel and clicks still reach the lens.
const veil = { opacity: '0' } as const;

export const App = defineComponent({
  name: 'App',
  setup(_, { expose }) {
    const tracker = createKeyTracker();
    const holdPressed = tracker.lookup(settings.holdShortcut);
    onUnmounted(tracker.stop);

    const active = ref(false);
    const screenshotUrl = ref('');
    const hidden = ref(false);
    // The web view keeps the last frame it drew before the window was hidden
    // and shows it again when the window maps. The content is veiled before
    // each hide, so that frame is empty, and before the first show, and it is
    // unveiled once the fresh picture is decoded: after a toggle the lens
    // never shows the previous screenshot.
    const veiled = ref(false);
    let windowShown = false;

    async function onToggleShortcut(): Promise<void> {
      active.value = !active.value;
      // The view's first cursor request must reach the host before the capture.
      await nextTick();
      if (active.value) {
        hidden.value = false;
        if (!windowShown) veiled.value = true;
        const path = await invoke<string>('update_screenshot');
        screenshotUrl.value = freshScreenshotUrl(path);
        // Asked for before the picture: the host serves a picture whole in
        // one go, and the window would wait behind it.
        const shown = show();
        const ready = pictureReady(screenshotUrl.value);
        await shown;
        windowShown = true;
        await ready;
        if (active.value) veiled.value = false;
      } else {
        veiled.value = true;
        await paintedOrLate();
        await hide();
        windowShown = false;
      }
    }

    async function onHoldChange(pressed: boolean): Promise<void> {
      if (!pressed) {
        // The window stays shown, with nothing visible in it.
        hidden.value = true;
        active.value = false;
        return;
      }
      if (active.value) return;
      active.value = true;
      await nextTick();
      const path = await invoke<string>('update_screenshot');
      screenshotUrl.value = freshScreenshotUrl(path);
      await pictureReady(screenshotUrl.value);
      // Cleared only now, so the capture never contains the lens content,
      // and the content comes back with the fresh picture ready to paint.
      hidden.value = false;
    }

    // Each press runs once the previous one has finished, on the state it
    // left: however quick the presses, the lens settles in the state of the
    // last one, and a hide never overtakes the show of the press before it.
    let toggles = Promise.resolve();
    const onHotkey = () => {
      toggles = toggles.then(onToggleShortcut).catch(reportFailure);
    };
    // Not waited for: a refused hotkey only leaves its trace on the console.
    const hotkey = registerHotkey(settings.shortcut, onHotkey);
    hotkey.catch(reportFailure);
    // Only the page-side handler goes; the host keeps the registration.
    onUnmounted(() => hotkey.then((detach) => detach()).catch(() => {}));
    watch(holdPressed, (pressed) => void onHoldChange(pressed).catch(reportFailure));

    onMounted(() => {
      invoke<string>('get_screenshot_path')
        .then((path) => (screenshotUrl.value = toScreenshotUrl(path)))
        .catch(reportFailure);
    });

    expose({
      settings,
      active,
      screenshotUrl,
      hidden,
      veiled,
      holdPressed,
      onToggleShortcut,
      onHoldChange,
    });

    return () =>
      h(Zoom, {
        class: { hide: hidden.value },
        ...(veiled.value && { style: veil }),
        // Veiled, the view draws no picture: its paints of the previous one,
        // or of the fresh one while it decodes, held the fresh one back.
        screenshotPath: veiled.value ? '' : screenshotUrl.value,
        isActive: active.value,
      });
  },
});

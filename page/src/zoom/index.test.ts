import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApp, h, nextTick, reactive, shallowRef, type App as VueApp } from 'vue';
import { FakeShell } from '../shell/fakeShell';
import { setTransport } from '../shell';
import { controlFrames, settle } from '../testing';
import { Zoom } from './index';
import { zoomFactorProperty, type MonitorRecord, type Point } from './math';

interface ZoomView {
  following: boolean;
  monitorReady: boolean;
  targetLevel: number;
  currentLevel: number;
  scale: number;
  cursor: Point;
  targetOrigin: Point;
  smoothedOrigin: Point;
  monitor: MonitorRecord;
}

const wideMonitor = {
  name: 'DP-1',
  position: { x: 1920, y: 0 },
  size: { width: 2560, height: 1440 },
  scale_factor: 1.25,
};

let shell: FakeShell;
let frames: ReturnType<typeof controlFrames>;
let app: VueApp | undefined;

beforeEach(() => {
  setTransport((shell = new FakeShell()));
  frames = controlFrames();
});

afterEach(() => {
  app?.unmount();
  setTransport(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function mountZoom() {
  const props = reactive({ screenshotPath: '', isActive: false });
  const view = shallowRef<ZoomView>();
  const root = document.body.appendChild(document.createElement('div'));
  const redraws = { count: 0 };
  const onVnodeUpdated = () => void redraws.count++;
  app = createApp({ render: () => h(Zoom, { ...props, ref: view, onVnodeUpdated }) });
  app.mount(root);
  const wrapper = root.firstElementChild as HTMLElement;
  return { props, view: view.value!, wrapper, redraws };
}

/** Activates the view and lets the activation run to its end. */
async function activated() {
  const mounted = mountZoom();
  mounted.props.isActive = true;
  await settle();
  return mounted;
}

/** Request names sent from now on. */
function recordFromHere(): () => string[] {
  const start = shell.requests.length;
  return () => shell.names.slice(start);
}

describe('the magnifier view', () => {
  it('asks for a 256 by 128 window once, before it is first displayed', async () => {
    const displayed: boolean[] = [];
    shell.answer(
      'window.set_size',
      () => void displayed.push(!!document.querySelector('.wrapper')),
    );
    const { wrapper } = mountZoom();
    await settle();
    expect(shell.requests).toEqual([
      { service: 'window', op: 'set_size', args: { width: 256, height: 128 } },
    ]);
    expect(displayed).toEqual([false]);
    expect(wrapper.style.getPropertyValue(zoomFactorProperty)).toBe('1');
  });

  it('sends its first cursor request within the update that activates it', async () => {
    const { props } = mountZoom();
    props.isActive = true;
    await nextTick();
    expect(shell.names.slice(0, 2)).toEqual(['window.set_size', 'get_mouse_location']);
  });

  it('jumps to its targets on the first step, resizing after the move and before the redraw', async () => {
    shell.answer('get_mouse_location', () => '500;400');
    const { props, view, wrapper } = mountZoom();
    const zoomAtResize: string[] = [];
    shell.answer(
      'window.set_size',
      () => void zoomAtResize.push(wrapper.style.getPropertyValue(zoomFactorProperty)),
    );
    view.targetLevel = 2.7;
    props.isActive = true;
    await settle();

    expect(shell.names).toEqual([
      'window.set_size',
      'get_mouse_location',
      'window.set_position',
      'window.set_size',
      'window.current_monitor',
    ]);
    expect(view.currentLevel).toBe(2.7);
    expect(view.targetOrigin).toEqual({ x: 372, y: 336 });
    expect(view.smoothedOrigin).toEqual(view.targetOrigin);
    expect(shell.argsOf('window.set_position')).toEqual([{ x: 372, y: 336 }]);
    expect(shell.argsOf('window.set_size')[1]).toEqual({
      width: 1.5 ** 2.7 * 256,
      height: 1.5 ** 2.7 * 128,
    });
    expect(zoomAtResize).toEqual(['1']);
    expect(wrapper.style.getPropertyValue(zoomFactorProperty)).toBe(String(1.5 ** 2.7));
  });

  it('reads the cursor with the initial scale factor until the monitor answers, then clamps to it', async () => {
    shell
      .answer('get_mouse_location', () => '2000;100')
      .answer('window.current_monitor', () => wideMonitor);
    const { view } = await activated();
    expect(shell.argsOf('window.set_position')).toEqual([{ x: 1872, y: 36 }]);
    expect(view.monitorReady).toBe(true);

    frames.run();
    await settle();
    expect(view.cursor).toEqual({ x: 1600, y: 80 });
    expect(shell.argsOf('window.set_position')[1]).toEqual({ x: 1536, y: 16 });
  });

  it('asks for the monitor again when the cursor answer leaves it, and places the window there', async () => {
    const left = {
      name: 'A',
      position: { x: 0, y: 0 },
      size: { width: 1600, height: 900 },
      scale_factor: 1,
    };
    const right = {
      name: 'B',
      position: { x: 1600, y: 0 },
      size: { width: 1280, height: 720 },
      scale_factor: 2,
    };
    let cursor = '500;400';
    let holding = left;
    shell
      .answer('get_mouse_location', () => cursor)
      .answer('window.current_monitor', () => holding);
    const { view } = await activated();
    frames.run();
    await settle();
    expect(shell.names.filter((name) => name === 'window.current_monitor')).toHaveLength(1);

    const sent = recordFromHere();
    cursor = '2200;300';
    holding = right;
    frames.run();
    await settle();
    expect(sent()).toEqual(['get_mouse_location', 'window.set_position', 'window.current_monitor']);
    expect(shell.argsOf('window.set_position').at(-1)).toEqual({ x: 2200 - 128, y: 300 - 64 });
    expect(view.monitor).toEqual({ x: 1600, y: 0, width: 1280, height: 720, scale: 2 });
    expect(view.monitorReady).toBe(true);

    // Read at the new monitor's scale from now on, and clamped to it.
    frames.run();
    await settle();
    expect(view.cursor).toEqual({ x: 1100, y: 150 });
    expect(shell.argsOf('window.set_position').at(-1)).toEqual({ x: 972, y: 86 });
    expect(shell.names.filter((name) => name === 'window.current_monitor')).toHaveLength(2);
  });

  it('turns clamping on when the monitor query finds no monitor', async () => {
    shell.answer('get_mouse_location', () => '10;10');
    const { view } = await activated();
    expect(view.monitorReady).toBe(true);
    expect(view.monitor).toEqual({ x: 0, y: 0, width: 0, height: 0, scale: 1 });
    frames.run();
    await settle();
    expect(shell.argsOf('window.set_position')[1]).toEqual({ x: -256, y: -128 });
  });

  it.each<[string, () => string]>([
    [
      'the host refuses the cursor query',
      () => {
        throw 'no cursor';
      },
    ],
    ['the cursor text has no digits', () => 'abc;1'],
  ])('stops the loop when %s', async (_, answer) => {
    const failures = vi.spyOn(console, 'error').mockImplementation(() => {});
    shell.answer('get_mouse_location', answer);
    const { view } = await activated();
    expect(shell.names).toEqual(['window.set_size', 'get_mouse_location']);
    expect(frames.pending).toBe(0);
    expect([view.following, view.monitorReady]).toEqual([true, false]);
    expect(failures).toHaveBeenCalledTimes(1);
  });

  it('runs at most two more steps after a freezing click, and resumes on the next', async () => {
    const { view, wrapper } = await activated();
    expect(frames.pending).toBe(1);
    const sent = recordFromHere();
    wrapper.click();
    await settle();
    frames.run();
    await settle();
    expect(view.following).toBe(false);
    expect(sent().filter((name) => name === 'get_mouse_location')).toHaveLength(2);
    expect(frames.pending).toBe(0);

    wrapper.click();
    await settle();
    expect([view.following, frames.pending]).toEqual([true, 1]);
  });

  it('moves the window by at most one more step after deactivation', async () => {
    const { props } = await activated();
    const sent = recordFromHere();
    props.isActive = false;
    await nextTick();
    frames.run();
    await settle();
    expect(sent()).toEqual(['get_mouse_location', 'window.set_position']);
    expect(frames.pending).toBe(0);
  });

  it('turns the wheel into a target level that the frames approach by 30 %', async () => {
    const { view, wrapper } = await activated();
    const sent = recordFromHere();
    wrapper.dispatchEvent(new WheelEvent('wheel', { deltaY: -100 }));
    expect([view.targetLevel, sent()]).toEqual([1, []]);

    frames.run();
    await settle();
    expect(sent()).toEqual(['get_mouse_location', 'window.set_position', 'window.set_size']);
    expect(view.currentLevel).toBeCloseTo(0.3, 12);
    expect(shell.argsOf('window.set_size').at(-1)).toEqual({
      width: 1.5 ** view.currentLevel * 256,
      height: 1.5 ** view.currentLevel * 128,
    });
  });

  it('redraws nothing while the cursor stands still, and moves the picture without a redraw once it moves', async () => {
    let cursor = '500;400';
    shell.answer('get_mouse_location', () => cursor);
    const { props, wrapper, redraws } = await activated();
    props.screenshotPath = 'asset://localhost/%2Ftmp%2Fscreenshot.png';
    await settle();
    const screen = wrapper.querySelector<HTMLElement>('.screen')!;
    const [count, position] = [redraws.count, screen.style.backgroundPosition];
    for (let i = 0; i < 3; i++) {
      frames.run();
      await settle();
    }
    expect([redraws.count, screen.style.backgroundPosition]).toEqual([count, position]);

    cursor = '520;400';
    frames.run();
    await settle();
    expect(redraws.count).toBe(count);
    expect(screen.style.backgroundPosition).not.toBe(position);
  });

  it('lays the screenshot out from its path, the smoothed origin and the monitor', async () => {
    shell
      .answer('get_mouse_location', () => '2000;100')
      .answer('window.current_monitor', () => wideMonitor);
    const { props, wrapper } = await activated();
    props.screenshotPath = 'asset://localhost/%2Ftmp%2Fscreenshot.png';
    await nextTick();
    const screen = wrapper.querySelector<HTMLElement>('.screen')!;
    expect(wrapper.children).toHaveLength(1);
    expect(screen.style.backgroundImage).toBe('url("asset://localhost/%2Ftmp%2Fscreenshot.png")');
    expect(screen.style.backgroundPosition).toBe('-336px -36px');
    expect(screen.style.backgroundSize).toBe('2048px 1152px');
  });
});

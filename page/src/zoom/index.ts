// The magnifier view: follows the cursor once per display frame, moves the
// lens window there and lets the magnified picture catch up smoothly.
import { computed, defineComponent, h, onBeforeMount, ref, watch, type Ref } from 'vue';
import { currentMonitor, invoke, setPosition, setSize } from '../shell';
import { reportFailure } from '../report';
import {
  imageStyle as imageStyleFor,
  initialMonitor,
  offMonitor,
  parseCursor,
  placement,
  smooth,
  smoothingFactor,
  snapFactor,
  targetOriginFor,
  wheelTarget,
  windowSize,
  zoomFactor,
  zoomFactorProperty,
  type MonitorRecord,
  type Point,
} from './math';

/** Sets a point only when it differs, so that an equal one triggers nothing. */
function update(point: Ref<Point>, next: Point): void {
  if (!Object.is(point.value.x, next.x) || !Object.is(point.value.y, next.y)) point.value = next;
}

export const Zoom = defineComponent({
  name: 'Zoom',
  props: {
    screenshotPath: { type: String, default: '' },
    isActive: { type: Boolean, default: false },
  },
  setup(props, { expose }) {
    const following = ref(true);
    const monitorReady = ref(false);
    const targetLevel = ref(0);
    const currentLevel = ref(0);
    const scale = computed(() => zoomFactor(currentLevel.value));
    const cursor = ref<Point>({ x: 0, y: 0 });
    const targetOrigin = ref<Point>({ x: 0, y: 0 });
    const smoothedOrigin = ref<Point>({ x: 0, y: 0 });
    const monitor = ref<MonitorRecord>({ ...initialMonitor });
    const snapNext = ref(false);
    const imageStyle = computed(() =>
      imageStyleFor(props.screenshotPath, smoothedOrigin.value, monitor.value),
    );
    // The picture moves every frame while the lens follows: its place goes
    // straight to the element, as a redraw of the view for it nearly doubled
    // the web process's work per moving frame (its script runs without the
    // JIT). The picture and its size change only with the path and the
    // monitor, and the view draws them.
    const pictureStyle = computed(() => {
      const { backgroundImage, backgroundSize } = imageStyleFor(
        props.screenshotPath,
        { x: 0, y: 0 },
        monitor.value,
      );
      return { backgroundImage, backgroundSize };
    });
    const screen = ref<HTMLElement>();
    watch(
      [() => imageStyle.value.backgroundPosition, screen],
      ([position, element]) => {
        if (element) element.style.backgroundPosition = position;
      },
      { flush: 'sync' },
    );
    // Kept as one object while the factor stands, so a redraw for another
    // reason writes no style.
    const wrapperStyle = computed(() => ({ [zoomFactorProperty]: String(scale.value) }));

    function resizeWindow(): void {
      const { width, height } = windowSize(scale.value);
      setSize(width, height).catch(reportFailure);
    }

    async function step(): Promise<void> {
      const text = await invoke<string>('get_mouse_location');
      // Unchanged values are not written back: with the cursor still, a step
      // changes nothing on the page and nothing is redrawn.
      update(cursor, parseCursor(text, monitor.value.scale));
      update(targetOrigin, targetOriginFor(cursor.value, scale.value));
      // The cursor went to another monitor: this step places the window
      // unclamped, at the cursor, and the monitor holding it is asked again.
      const monitorLeft = monitorReady.value && offMonitor(cursor.value, monitor.value);
      if (monitorLeft) monitorReady.value = false;

      const scaleBefore = scale.value;
      const k = snapNext.value ? snapFactor : smoothingFactor;
      snapNext.value = false;
      const smoothed = smooth(
        {
          currentLevel: currentLevel.value,
          targetLevel: targetLevel.value,
          smoothedOrigin: smoothedOrigin.value,
          targetOrigin: targetOrigin.value,
        },
        k,
      );
      currentLevel.value = smoothed.currentLevel;
      update(smoothedOrigin, smoothed.smoothedOrigin);

      const at = placement(targetOrigin.value, scale.value, monitor.value, monitorReady.value);
      const moved = setPosition(at.x, at.y);
      // The size follows this step's own requests; the redraw comes later,
      // in the next update of the view.
      if (scale.value !== scaleBefore) resizeWindow();
      await moved;
      if (monitorLeft) await queryMonitor();
    }

    async function queryMonitor(): Promise<void> {
      const found = await currentMonitor();
      if (found) {
        monitor.value = {
          x: found.position.x,
          y: found.position.y,
          width: found.size.width,
          height: found.size.height,
          scale: found.scaleFactor,
        };
      }
      monitorReady.value = true;
    }

    // Each finished step asks for at most one more frame.
    async function runFrame(): Promise<void> {
      await step();
      if (props.isActive && following.value) requestAnimationFrame(nextFrame);
    }

    function nextFrame(): void {
      runFrame().catch(reportFailure);
    }

    function onWheel(event: WheelEvent): void {
      targetLevel.value = wheelTarget(targetLevel.value, event.deltaY);
    }

    function onClick(): Promise<void> {
      following.value = !following.value;
      return runFrame();
    }

    async function activate(): Promise<void> {
      snapNext.value = true;
      following.value = true;
      monitorReady.value = false;
      await runFrame();
      await queryMonitor();
    }

    // Runs inside the update that delivers the new isActive, so the first
    // cursor request goes out before anything the controller sends after it.
    watch(
      () => props.isActive,
      (active, wasActive) => {
        if (active && !wasActive) activate().catch(reportFailure);
      },
    );

    onBeforeMount(resizeWindow);

    expose({
      following,
      monitorReady,
      targetLevel,
      currentLevel,
      scale,
      cursor,
      targetOrigin,
      smoothedOrigin,
      monitor,
      snapNext,
      imageStyle,
      step,
      runFrame,
      onWheel,
      onClick,
      activate,
      resizeWindow,
    });

    return () =>
      h(
        'div',
        {
          class: 'wrapper',
          style: wrapperStyle.value,
          onWheel,
          onClick: () => void onClick().catch(reportFailure),
        },
        [h('div', { class: 'screen', ref: screen, style: pictureStyle.value })],
      );
  },
});

// The timeline: play and pause at the scene's rate, step, go to either end,
// loop, scrub; the frame number and time. Keys: space plays or pauses, the
// arrows step (with Shift, ten steps), Home and End go to the ends.
// Positions are frame indices into the range, 0 to count - 1.

// Icons as SVG paths in a 16 x 16 box: no font needs to have them.
const icons = {
  first: 'M3 3h2v10H3zM13 3v10L6 8z',
  back: 'M12 3v10L5 8z',
  play: 'M5 3v10l8-5z',
  pause: 'M4 3h3v10H4zM9 3h3v10H9z',
  forward: 'M4 3v10l7-5z',
  last: 'M11 3h2v10h-2zM3 3v10l7-5z',
};

function icon(name) {
  return `<svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true"><path fill="currentColor" d="${icons[name]}"/></svg>`;
}

function button(name, title, onClick) {
  const b = document.createElement('button');
  b.type = 'button';
  b.innerHTML = icon(name);
  b.title = title;
  b.setAttribute('aria-label', title);
  b.addEventListener('click', onClick);
  return b;
}

export class Timeline {
  constructor(container, model, onFrame) {
    this.model = model;
    this.onFrame = onFrame;
    this.index = 0;
    this.playing = false;
    const count = model.frames.count;
    container.classList.add('timeline');
    this.playButton = button('play', 'Play or pause (space)', () => this.toggle());
    this.playButton.className = 'play';
    container.append(
      button('first', 'First frame (Home)', () => this.go(0)),
      button('back', 'Step back (left arrow)', () => this.step(-1)),
      this.playButton,
      button('forward', 'Step forward (right arrow)', () => this.step(1)),
      button('last', 'Last frame (End)', () => this.go(count - 1)),
    );
    const loop = document.createElement('label');
    loop.className = 'loop';
    this.loopBox = document.createElement('input');
    this.loopBox.type = 'checkbox';
    this.loopBox.checked = true;
    loop.append(this.loopBox, ' loop');
    this.scrub = document.createElement('input');
    this.scrub.type = 'range';
    this.scrub.id = 'scrub';
    this.scrub.min = 0;
    this.scrub.max = count - 1;
    this.scrub.step = 1;
    this.scrub.value = 0;
    this.scrub.title = 'Scrub';
    this.scrub.addEventListener('input', () => this.go(Number(this.scrub.value)));
    this.frameText = document.createElement('span');
    this.frameText.className = 'frame';
    this.frameText.id = 'frame-number';
    this.timeText = document.createElement('span');
    this.timeText.className = 'time';
    container.append(loop, this.scrub, this.frameText, this.timeText);
    document.addEventListener('keydown', (e) => this.key(e));
    this.show();
  }

  key(event) {
    if (event.target.closest && event.target.closest('input[type=text], input[type=search], textarea')) return;
    const by = event.shiftKey ? 10 : 1;
    const actions = {
      ' ': () => this.toggle(),
      ArrowLeft: () => this.step(-by),
      ArrowRight: () => this.step(by),
      Home: () => this.go(0),
      End: () => this.go(this.model.frames.count - 1),
    };
    const action = actions[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  }

  go(index) {
    const last = this.model.frames.count - 1;
    this.index = Math.max(0, Math.min(last, Math.round(index)));
    this.show();
    this.onFrame(this.index);
  }

  step(by) {
    this.pause();
    const count = this.model.frames.count;
    let next = this.index + by;
    if (this.loopBox.checked) next = ((next % count) + count) % count;
    this.go(next);
  }

  show() {
    const frame = this.model.frameAt(this.index);
    this.scrub.value = this.index;
    this.frameText.textContent = `frame ${frame}`;
    this.timeText.textContent = `${(frame / this.model.framesPerSecond).toFixed(3)} s`;
  }

  toggle() {
    if (this.playing) this.pause();
    else this.play();
  }

  play() {
    if (this.playing) return;
    if (this.index === this.model.frames.count - 1 && !this.loopBox.checked) this.go(0);
    this.playing = true;
    this.playButton.innerHTML = icon('pause');
    const framesPerSecond = this.model.framesPerSecond / this.model.frames.step;
    let start = performance.now();
    let startIndex = this.index;
    const tick = (now) => {
      if (!this.playing) return;
      const count = this.model.frames.count;
      let next = startIndex + Math.floor(((now - start) / 1000) * framesPerSecond);
      if (next >= count) {
        if (!this.loopBox.checked || count === 1) {
          this.go(count - 1);
          this.pause();
          return;
        }
        next %= count;
        start = now;
        startIndex = next;
      }
      if (next !== this.index) this.go(next);
      this.frameRequest = requestAnimationFrame(tick);
    };
    this.frameRequest = requestAnimationFrame(tick);
  }

  pause() {
    this.playing = false;
    this.playButton.innerHTML = icon('play');
    if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
  }
}

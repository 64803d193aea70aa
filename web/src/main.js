// The page of `vestrow-host view`: the viewer on the data embedded in the
// page. window.vestrowViewer lets tests drive it.
import './style.css';
import { loadEmbedded } from './data.js';
import { element, startViewer } from './viewer.js';

async function start() {
  const app = document.getElementById('app');
  try {
    performance.mark('vestrow-script-start');
    const { model, readSeries } = await loadEmbedded();
    const viewer = await startViewer(app, model);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    performance.mark('vestrow-first-frame');
    await readSeries();
    viewer.seriesArrived();
    performance.mark('vestrow-series-read');
    window.vestrowViewer = { ...viewer, ready: true };
  } catch (error) {
    app.textContent = '';
    const message = element('p', 'failure', app);
    message.textContent = `This page could not show the scene: ${error.message}`;
    throw error;
  }
}

start();

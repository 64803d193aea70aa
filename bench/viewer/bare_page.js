// The baseline for the viewer's time to first frame: a bare three.js page that
// loads the same glb from plain base64 embedded in it (the viewer's page holds
// it packed) and draws it once, its meshes lit.
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { base64Bytes } from '../../web/src/data.js';

async function start() {
  const text = document.getElementById('gltf').textContent.trim();
  const bytes = base64Bytes(text);
  const gltf = await new GLTFLoader().parseAsync(bytes.buffer, '');
  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setSize(window.innerWidth, window.innerHeight);
  document.body.appendChild(renderer.domElement);
  const scene = new THREE.Scene();
  scene.add(gltf.scene);
  scene.add(new THREE.HemisphereLight(0xffffff, 0x404040, 2));
  const camera = new THREE.PerspectiveCamera(40, window.innerWidth / window.innerHeight, 0.01, 1000);
  camera.position.set(10, 10, -20);
  camera.lookAt(0, 0, 0);
  renderer.render(scene, camera);
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  performance.mark('vestrow-first-frame');
}

start();

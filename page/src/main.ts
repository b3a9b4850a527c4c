import { createApp } from 'vue';
import { App } from './App';
import './style.css';

createApp(App).mount('#app');

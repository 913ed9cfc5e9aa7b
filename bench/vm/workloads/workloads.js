// The same workloads for node --jitless: node workloads.js <name>
const work = {
  loop() { let s = 0; for (let i = 1; i <= 1e8; i++) s += i; return s; },
  fib() { const fib = (n) => (n < 2 ? n : fib(n - 1) + fib(n - 2)); return fib(32); },
  array() {
    const t = []; for (let i = 1; i <= 5e6; i++) t[i] = i;
    let s = 0; for (let p = 1; p <= 10; p++) for (let i = 1; i <= 5e6; i++) s += t[i];
    return s;
  },
  string_keys() { const t = {}; for (let i = 0; i < 1e6; i++) t["key" + (i % 1000)] = i; return t.key999; },
  abs() { let r = 0; for (let i = 1; i <= 1e7; i++) r = Math.abs(i); return r; },
  strlen() { let r = 0; const s = "seven!!"; for (let i = 1; i <= 1e7; i++) r = s.length; return r; },
};
console.log(work[process.argv[2]]());

// What both pages share: making elements (text always as text, never as markup), reading
// the server's JSON, and the wording of times.
"use strict";

function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === undefined || v === null || v === false) continue;
    if (k === "class") e.className = v;
    else if (k.startsWith("data-")) e.setAttribute(k, String(v));
    else if (k === "title" || k === "href" || k === "src" || k === "alt") e.setAttribute(k, String(v));
    else e[k] = v;
  }
  for (const c of children) {
    if (c === undefined || c === null || c === false) continue;
    e.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return e;
}

async function getJson(url) {
  const r = await fetch(url, { cache: "no-store", credentials: "same-origin" });
  let body = null;
  try { body = await r.json(); } catch (e) { body = null; }
  if (!r.ok) {
    const why = body && body.error ? body.error : (r.status === 401 ? "this page needs the lab's token" : "answer " + r.status);
    throw new Error(why);
  }
  return body;
}

function showProblem(text) {
  const p = document.getElementById("problem");
  p.hidden = !text;
  p.textContent = text || "";
}

function ago(seconds) {
  if (seconds === undefined || seconds === null || seconds < 0) return "never";
  if (seconds < 90) return seconds + " s ago";
  if (seconds < 90 * 60) return Math.round(seconds / 60) + " min ago";
  if (seconds < 36 * 3600) return Math.round(seconds / 3600) + " h ago";
  return Math.round(seconds / 86400) + " days ago";
}

// "2026-03-02 14:05:09" as "14:05" on the server's day, else "03-02 14:05".
function shortTime(text, serverTime) {
  if (!text) return "";
  const day = text.slice(0, 10), time = text.slice(11, 16);
  return serverTime && serverTime.slice(0, 10) === day ? time : day.slice(5) + " " + time;
}

function light(health, title) {
  const known = ["green", "amber", "red"].includes(health);
  return el("span", { class: "light light-" + (known ? health : "none"), "data-health": health || "",
                      title: title || (known ? health : "no light") });
}

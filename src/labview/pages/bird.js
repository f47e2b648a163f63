// A bird's page: its pecks and playbacks per hour over the last days, its channel's
// sessions and the sonograms of its last kept recordings.
"use strict";

const params = new URLSearchParams(location.search);
const station = params.get("station") || "";
const channel = params.get("channel") || "";
const svgNs = "http://www.w3.org/2000/svg";

function svg(tag, attrs) {
  const e = document.createElementNS(svgNs, tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, String(v));
  return e;
}

// One column per hour, pecks up (blue) and playbacks down (orange) from the middle line,
// a line and the date at each day's start.
function chart(data) {
  const hours = data.pecks.length, colW = Math.max(2, Math.min(24, Math.floor(1200 / hours)));
  const left = 34, width = left + hours * colW + 4, half = 80, top = 18, height = top + 2 * half + 22;
  const max = Math.max(1, ...data.pecks, ...data.playbacks);
  const s = svg("svg", { id: "activity", width, height, viewBox: `0 0 ${width} ${height}`, role: "img",
                         "data-total-pecks": data.totalPecks, "data-total-playbacks": data.totalPlaybacks,
                         "data-hours": hours });
  const title = svg("title");
  title.textContent = `${data.totalPecks} pecks and ${data.totalPlaybacks} playbacks, ${data.firstDay} to ${data.lastDay}`;
  s.append(title);
  const mid = top + half;
  for (let d = 0; d <= data.days; ++d) {
    const x = left + d * 24 * colW;
    s.append(svg("line", { x1: x, x2: x, y1: top - 6, y2: top + 2 * half, class: "day-line" }));
    if (d < data.days) {
      const day = new Date(data.firstDay + "T00:00:00");
      day.setDate(day.getDate() + d);
      const label = svg("text", { x: x + 3, y: top + 2 * half + 16, class: "day-label" });
      label.textContent = `${String(day.getMonth() + 1).padStart(2, "0")}-${String(day.getDate()).padStart(2, "0")}`;
      if (data.days <= 14 || d % Math.ceil(data.days / 14) === 0) s.append(label);
    }
  }
  s.append(svg("line", { x1: left, x2: width - 4, y1: mid, y2: mid, class: "axis" }));
  const scaleTop = svg("text", { x: left - 4, y: top + 4, class: "scale" });
  scaleTop.textContent = String(max);
  const scaleBottom = svg("text", { x: left - 4, y: top + 2 * half, class: "scale" });
  scaleBottom.textContent = String(max);
  s.append(scaleTop, scaleBottom);
  for (let h = 0; h < hours; ++h) {
    const x = left + h * colW, when = `${data.firstDay} +${Math.floor(h / 24)} d, ${h % 24}:00`;
    const p = data.pecks[h], b = data.playbacks[h];
    if (p > 0) {
      const r = svg("rect", { x, y: mid - (p / max) * half, width: colW - (colW > 3 ? 1 : 0), height: (p / max) * half,
                              class: "bar-peck", "data-hour": h, "data-count": p });
      const t = svg("title"); t.textContent = `${when}: ${p} pecks`; r.append(t);
      s.append(r);
    }
    if (b > 0) {
      const r = svg("rect", { x, y: mid, width: colW - (colW > 3 ? 1 : 0), height: (b / max) * half,
                              class: "bar-playback", "data-hour": h, "data-count": b });
      const t = svg("title"); t.textContent = `${when}: ${b} playbacks`; r.append(t);
      s.append(r);
    }
  }
  return s;
}

function draw(data) {
  document.title = "Tirra lab: " + (data.bird || "no bird");
  document.getElementById("bird").textContent = data.bird || "no bird";
  document.getElementById("where").textContent = `${data.station}, channel ${data.channel}`;
  document.getElementById("totals").textContent =
    `${data.totalPecks} pecks, ${data.totalPlaybacks} playbacks from ${data.firstDay} to ${data.lastDay}`;
  document.getElementById("chart").replaceChildren(chart(data));

  const rows = data.sessions.map(s => el("tr", { "data-session": s.session },
    el("td", {}, s.session), el("td", {}, s.enabled ? "on" : "off"), el("td", {}, s.window),
    el("td", {}, s.trigger), el("td", {}, s.quotaEnabled ? s.quota : "none")));
  document.getElementById("sessions").replaceChildren(
    ...(rows.length ? rows : [el("tr", {}, el("td", { colSpan: 5 }, "No sessions in this database."))]));

  const pictures = data.sonograms.map(g => el("figure", { class: "sonogram", "data-id": g.id },
    el("img", { src: "/sonogram?id=" + g.id, alt: "sonogram of " + g.fileName }),
    el("figcaption", {}, g.keptAt + " \u00b7 " + g.fileName)));
  document.getElementById("sonograms").replaceChildren(
    ...(pictures.length ? pictures : [el("p", { class: "none" }, "No sonograms published for this channel yet.")]));
}

async function load() {
  const days = document.getElementById("days").value;
  try {
    const data = await getJson(`/api/bird?station=${encodeURIComponent(station)}&channel=${encodeURIComponent(channel)}&days=${days}`);
    showProblem("");
    draw(data);
    document.body.dataset.loaded = String(Date.now());
  } catch (e) {
    showProblem("The bird's page cannot be read: " + e.message);
  }
}

const wanted = params.get("days");
if (wanted) document.getElementById("days").value = wanted;
document.getElementById("days").addEventListener("change", load);
load();

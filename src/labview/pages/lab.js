// The overview: every station a block, every channel a row, the open conditions under
// each; fetched again every few seconds and drawn anew, without reloading the page.
"use strict";

const kPollMs = 2500;

function channelState(c) {
  return c.recording || "off";
}

function trainingText(c) {
  if (!c.training) return "off";
  return c.sessionActive ? "on, session " + c.sessionActive : "on";
}

function playbacksText(c) {
  return c.quotaToday > 0 ? c.playbacksToday + " / " + c.quotaToday : String(c.playbacksToday);
}

function conditionItem(e, serverTime) {
  const where = e.channel ? "channel " + e.channel : "station";
  return el("li", { class: "condition sev-" + e.severity, "data-channel": e.channel, "data-kind": e.kind },
            el("span", { class: "sev" }, e.severity),
            el("span", { class: "where" }, where),
            el("span", { class: "kind" }, e.kind),
            el("span", { class: "since", title: e.began }, "since " + shortTime(e.began, serverTime)),
            el("span", { class: "text" }, e.text));
}

function stationBlock(s, conditions, serverTime) {
  const rows = s.channels.map(c => {
    const birdCell = c.bird
      ? el("a", { href: "/bird?station=" + encodeURIComponent(s.station) + "&channel=" + c.channel }, c.bird)
      : el("span", { class: "none" }, "no bird");
    return el("tr", { "data-channel": c.channel, class: c.recording === "off" && !c.bird ? "unused" : "" },
              el("td", { class: "ch" }, c.channel),
              el("td", { class: "health" }, light(c.health, "channel " + c.channel + ": " + (c.health || "no light"))),
              el("td", { class: "bird" }, birdCell),
              el("td", { class: "state rec-" + (c.recording || "off") }, channelState(c)),
              el("td", { class: "training" }, trainingText(c)),
              el("td", { class: "num pecks" }, c.pecksToday),
              el("td", { class: "num playbacks" }, playbacksText(c)),
              el("td", { class: "num kept" }, c.keptToday),
              el("td", { class: "last-song", title: c.lastKept || "" }, shortTime(c.lastKept, serverTime)));
  });
  const table = el("table", { class: "channels" },
    el("thead", {}, el("tr", {}, ...["Ch", "", "Bird", "Recording", "Training", "Pecks", "Playbacks / quota",
                                     "Kept", "Last song"].map(h => el("th", {}, h)))),
    el("tbody", {}, ...rows));
  const meta = [
    "seen " + ago(s.secondsSinceSeen),
    s.version ? "version " + s.version : "",
    s.started ? "started " + s.started : "",
  ].filter(Boolean).join(" \u00b7 ");
  const list = el("ul", { class: "conditions" }, ...conditions.map(e => conditionItem(e, serverTime)));
  return el("section", { class: "station state-" + s.state, "data-station": s.station, "data-state": s.state },
            el("header", {},
               light(s.health, "the station: " + (s.health || "no light")),
               el("h2", {}, s.station),
               el("span", { class: "badge badge-" + s.state }, s.state),
               el("span", { class: "meta", title: s.lastSeen }, meta)),
            table,
            conditions.length ? list : el("p", { class: "no-conditions" }, "No open conditions."));
}

function draw(stations, events) {
  const byStation = {};
  for (const e of events.events) (byStation[e.station] = byStation[e.station] || []).push(e);
  const blocks = stations.stations.map(s => stationBlock(s, byStation[s.station] || [], stations.serverTime));
  document.getElementById("stations").replaceChildren(...blocks);

  const counts = {};
  for (const s of stations.stations) counts[s.state] = (counts[s.state] || 0) + 1;
  const summary = Object.entries(counts).map(([k, n]) => n + " " + k).join(", ");
  document.getElementById("summary").textContent =
    stations.stations.length + " station" + (stations.stations.length === 1 ? "" : "s") + (summary ? ": " + summary : "") +
    (events.events.length ? "; " + events.events.length + " open condition" + (events.events.length === 1 ? "" : "s") : "");

  const empty = document.getElementById("empty");
  empty.hidden = stations.stations.length > 0;
  empty.textContent = stations.note || (stations.notReadYet ? "" : "No station has written a heartbeat yet.");

  document.getElementById("status").textContent =
    stations.serverTime ? "server time " + stations.serverTime : "";
  if (!stations.ok)
    showProblem("The lab's database cannot be read: " + stations.error +
                (stations.readAt ? " (since " + stations.errorSince + "; showing what was read at " + stations.readAt + ")" : ""));
  else
    showProblem("");
}

async function poll() {
  try {
    const [stations, events] = await Promise.all([getJson("/api/stations"), getJson("/api/events")]);
    draw(stations, events);
    document.body.dataset.updated = String(Date.now());
  } catch (e) {
    showProblem("tirra-lab does not answer: " + e.message);
  } finally {
    setTimeout(poll, kPollMs);
  }
}

poll();

console.log("KV-CHECK loaded");
